// The floor under an idle frame: exactly the native calls an idle frame must make (same hashes,
// same argument counts, same host functions), with none of the plugin's logic around them.
#pragma once

namespace bench {

void IssueIdleFrameNatives();

// The same frame with a button combination set while the pad rests: first the combination's
// held control, hashed and asked, then the idle frame's calls.
void IssueIdleFrameWithButtonsNatives();

}  // namespace bench
