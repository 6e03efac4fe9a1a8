#include "behaviour/reactions.h"

#include "behaviour/ped_info.h"
#include "behaviour/voice_switches.h"
#include "catalogue/catalogue.h"
#include "game/natives.h"
#include "speech/playback.h"
#include "speech/random.h"
#include "speech/trace.h"

void AnswerGroupGreet() { TraceLine("group greet"); }

void AnswerDefuse() {
    TraceLine(kDefuseTrace);
    if (VoiceOn(VoiceKind::Reactions)) {
        PlayRandomLine(excuseLines);
    }
}

namespace {

// Stage 1 of an insult: a rider may have been thrown (one time in three); someone kept waiting
// at the second greeting stage is impatient; anyone else is irritated.
const CategoryList& ChooseInsultAnswer(int32_t stage, const PedInfo& info) {
    if (IsPedOnMount(info.ped) == 1) {
        // The draw is made at every stage, though only the first uses it.
        const int32_t drawn = RandomIndex(3);
        if (stage == 1) {
            return drawn == 1 ? thrownLines : irritatedLines;
        }
    } else if (stage == 1) {
        return info.greetNum == 2 ? takingTooLongLines : irritatedLines;
    }
    return stage == 2 ? dismissiveLines : angryLines;
}

}  // namespace

void AnswerInsult(int32_t ped, std::string& antagonizeMark) {
    antagonizeMark.clear();
    TraceLine("insulted by player");
    PedInfo& info = PedInfoAt(FindOrAddPedInfo(ped));
    if (info.antagonizeNum == 4) {
        info.antagonizeNum = 1;
    }
    const int32_t stage = info.antagonizeNum;
    // Chosen also with the reactions switched off: the choice asks the game and draws.
    const CategoryList& lines = ChooseInsultAnswer(stage, info);
    if (VoiceOn(VoiceKind::Reactions)) {
        PlayRandomLine(lines);
    }
    TraceLine(kInsultStageTrace, stage);
    info.antagonizeNum += 1;
    TraceLine("PedInfo Size: ", static_cast<uint64_t>(pedInfos.size()));
}

void AnswerBump() {
    if (RandomIndex(kBumpRemarkOneIn) == 1 && VoiceOn(VoiceKind::Reactions)) {
        PlayRandomLine(bumpLines);
    }
    TraceLine(kBumpTrace);
}

void AnswerHogtie() { TraceLine("player hogtied ped"); }
