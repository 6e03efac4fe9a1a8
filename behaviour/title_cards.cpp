#include "behaviour/title_cards.h"

#include "game/natives.h"

namespace {

// The title card's option block (13 slots, a duration of 1000 in the first) and text block (8
// slots, the title and the credit handles in slots 1 and 2). The game reads both in 8-byte slots.
struct TitleCardOptions {
    uint64_t slots[13];
};
struct TitleCardTexts {
    uint64_t slots[8];
};
static_assert(sizeof(TitleCardOptions) == NativeBlockBytes(NativeId::ShowTitleCard, 0) &&
                  sizeof(TitleCardTexts) == NativeBlockBytes(NativeId::ShowTitleCard, 1),
              "the list of natives gives the title card blocks' size");

}  // namespace

void ShowBrimmalochCard(const char* line) {
    TitleCardOptions options{};
    options.slots[0] = 1000;
    TitleCardTexts texts{};
    texts.slots[1] = MakeVarString(10, "LITERAL_STRING", "Brimmaloch");
    texts.slots[2] = MakeVarString(10, "LITERAL_STRING", line);
    ShowTitleCard(&options, &texts, 1, 1);
}
