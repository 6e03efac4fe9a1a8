// Answers to the other social events: a group greeting (heard, not answered), a defused quarrel,
// an insult with its three stages of irritation, dismissal and anger, a bump and a hog-tie.
#pragma once

#include <cstdint>
#include <string>

// Traced after each answer to an insult, followed by the ped's stage that answered (1 to 3).
inline constexpr char kInsultStageTrace[] = "Antagonize Num that Ran: ";
// Traced before the answer to a quarrel the player defused.
inline constexpr char kDefuseTrace[] = "defused by player";
// Traced after each bump, whose remark is said one time in kBumpRemarkOneIn: when the draw below
// it gives 1.
inline constexpr char kBumpTrace[] = "bump";
inline constexpr uint32_t kBumpRemarkOneIn = 8;

void AnswerGroupGreet();
void AnswerDefuse();
// Also the answer to a greeting while the antagonize mark is set; consumes the mark.
void AnswerInsult(int32_t ped, std::string& antagonizeMark);
void AnswerBump();
void AnswerHogtie();
