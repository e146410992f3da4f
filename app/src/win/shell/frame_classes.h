#pragma once

namespace mirvane_lib::win::shell {

// The window classes of the page frames and of their hidden owner.
inline constexpr wchar_t kFrameClass[] = L"MirvaneFrame";
inline constexpr wchar_t kShadowFrameClass[] = L"MirvaneFrameShadow";
inline constexpr wchar_t kOwnerClass[] = L"MirvaneFrameOwner";

// Registers the three classes once per process; false when one failed.
bool register_frame_classes();

}  // namespace mirvane_lib::win::shell
