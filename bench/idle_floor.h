// The floor under an idle frame: exactly the native calls an idle frame must make (same hashes,
// same argument counts, same host functions), with none of the plugin's logic around them.
#pragma once

namespace bench {

void IssueIdleFrameNatives();

}  // namespace bench
