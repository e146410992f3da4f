#include "mv-core/src/win/gifrec.h"

namespace mv_core::win::gifrec {

// No encoder is built into this program yet: the recording reports the
// encoder's failure rather than an empty success.
Result<GifRecording> record_gif(const Rect&, const Rect&, std::uint32_t, const GifOptions&,
                                const StopCheck&) {
    return Error::other("gif encoder failed");
}

}  // namespace mv_core::win::gifrec
