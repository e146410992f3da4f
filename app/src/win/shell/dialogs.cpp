/*
 * Shows the folder picker and the save dialog through COM, and the yes/no question through
 * MessageBoxW, each holding the calling thread until the user answers. The two file dialogs are
 * set up in a lambda that in_apartment() runs on a suitable thread; chosen_path() then shows the
 * dialog and reads the path. Back on the calling thread the path is granted in PathGrants before
 * it is returned, so a refused path comes back as an error. Callers must tell three results apart:
 * an error, an empty optional for a cancel, and a UTF-8 path.
 */
#include "app/src/win/shell/dialogs.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <thread>
#include <utility>
#include <vector>

#include "mv-core/src/win/com.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Result;
using mv_core::Status;
using mv_core::win::ComApartment;
using mv_core::win::ComPtr;
namespace sh = mirvane_lib::shell;

// The code is printed as a signed decimal: 0x80004005 appears as -2147467259.
Error com_error(const char* what, HRESULT result) {
    return Error::other(std::string(what) + " failed (" +
                        std::to_string(static_cast<long>(result)) + ")");
}

// Runs `dialog` with COM in a single-threaded apartment: on this thread when
// it can join one, else on a helper thread, waiting for it.
template <typename T, typename F>
Result<T> in_apartment(F dialog) {
    {
        const ComApartment apartment(mv_core::win::kSingleThreadedApartment);
        // A thread already in the other kind of apartment cannot change it, so control leaves this
        // block and goes to the helper. Otherwise the dialog runs while `apartment` is alive, and
        // the lambda's COM pointers are released before it ends.
        if (!apartment.other_model()) {
            if (!apartment.joined()) return Error::other("COM could not be started");
            return dialog();
        }
    }
    // Filled by the helper on either path; join() makes it complete and visible here before it is
    // read.
    std::optional<Result<T>> result;
    std::thread helper([&]() noexcept {
        try {
            const ComApartment apartment(mv_core::win::kSingleThreadedApartment);
            result.emplace(apartment.joined()
                               ? dialog()
                               : Result<T>(Error::other("COM could not be started")));
        } catch (...) {
            // An exception leaving the thread function would end the program, so it becomes an
            // error result.
            result.emplace(Error::other("dialog failed"));
        }
    });
    helper.join();
    return std::move(*result);
}

bool cancelled(HRESULT result) { return result == HRESULT_FROM_WIN32(ERROR_CANCELLED); }

Result<std::optional<std::string>> chosen_path(IFileDialog* dialog, HWND owner) {
    const HRESULT shown = dialog->Show(owner);
    // A cancel is a normal answer, so it is tested before FAILED(), which would also be true for
    // it.
    if (cancelled(shown)) return std::optional<std::string>();
    if (FAILED(shown)) return com_error("dialog", shown);
    ComPtr<IShellItem> item;
    HRESULT result = dialog->GetResult(item.put());
    if (FAILED(result)) return com_error("dialog result", result);
    mv_core::win::UniqueTaskMemory<wchar_t> path;
    // This name exists only for file system items; FOS_FORCEFILESYSTEM, set by both callers,
    // limits the choice to those.
    result = item->GetDisplayName(SIGDN_FILESYSPATH, path.put());
    if (FAILED(result)) return com_error("dialog path", result);
    return std::optional<std::string>(mv_core::win::to_utf8(path.get()));
}

void set_title(IFileDialog* dialog, const std::string& title) {
    if (!title.empty()) dialog->SetTitle(mv_core::win::to_utf16(title).c_str());
}

}  // namespace

Result<std::optional<std::string>> pick_folder(sh::PathGrants& grants,
                                               const sh::FolderDialogOptions& options,
                                               std::uintptr_t owner) {
    using Answer = std::optional<std::string>;
    auto picked = in_apartment<Answer>([&]() -> Result<Answer> {
        ComPtr<IFileOpenDialog> dialog;
        const HRESULT created = CoCreateInstance(CLSID_FileOpenDialog, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));
        if (FAILED(created)) return com_error("folder dialog", created);
        FILEOPENDIALOGOPTIONS flags = 0;
        dialog->GetOptions(&flags);
        // The new flags are added to the dialog's own defaults. FOS_NOCHANGEDIR keeps browsing
        // from changing the working directory of the whole process.
        dialog->SetOptions(flags | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                           FOS_NOCHANGEDIR);
        set_title(dialog.get(), options.title);
        return chosen_path(dialog.get(), reinterpret_cast<HWND>(owner));
    });
    // An error or a cancel goes back as it is, and nothing is granted.
    if (!picked || !*picked) return picked;
    if (auto granted = grants.grant_folder(**picked); !granted) {
        return Error::other(std::string("folder not usable: ") + sh::refusal_text(granted.error()));
    }
    return picked;
}

Result<std::optional<std::string>> save_file(sh::PathGrants& grants,
                                             const sh::SaveDialogOptions& options,
                                             std::uintptr_t owner) {
    using Answer = std::optional<std::string>;
    auto chosen = in_apartment<Answer>([&]() -> Result<Answer> {
        ComPtr<IFileSaveDialog> dialog;
        const HRESULT created = CoCreateInstance(CLSID_FileSaveDialog, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));
        if (FAILED(created)) return com_error("save dialog", created);
        FILEOPENDIALOGOPTIONS flags = 0;
        dialog->GetOptions(&flags);
        dialog->SetOptions(flags | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                           FOS_NOCHANGEDIR);
        set_title(dialog.get(), options.title);

        // The specs hold bare pointers into these strings, so they are built only after the last
        // push_back; a reallocation would move the strings and leave the pointers dangling.
        std::vector<std::wstring> texts;  // kept alive for SetFileTypes
        texts.reserve(options.filters.size() * 2);
        std::vector<COMDLG_FILTERSPEC> specs;
        std::wstring default_extension;
        for (const sh::FileFilter& filter : options.filters) {
            const std::string pattern = sh::filter_pattern(filter.extensions);
            if (pattern.empty()) continue;
            texts.push_back(mv_core::win::to_utf16(filter.name));
            texts.push_back(mv_core::win::to_utf16(pattern));
            // Takes the first extension of the first filter that is not a wildcard: "*.png;*.jpg"
            // has its ';' at 5, so substr(2, 3) gives "png". Without a ';' the count is huge and
            // substr stops at the end. "*.*" is passed over.
            if (default_extension.empty() && pattern.size() > 2 && pattern[2] != '*') {
                const std::string first = pattern.substr(2, pattern.find(';') - 2);
                default_extension = mv_core::win::to_utf16(first);
            }
        }
        // Names sit at even places and patterns at odd ones, so two filters give the pairs (0, 1)
        // and (2, 3).
        for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
            specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
        }
        if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        if (!default_extension.empty()) dialog->SetDefaultExtension(default_extension.c_str());
        if (!options.default_name.empty()) {
            dialog->SetFileName(mv_core::win::to_utf16(options.default_name).c_str());
        }
        return chosen_path(dialog.get(), reinterpret_cast<HWND>(owner));
    });
    if (!chosen || !*chosen) return chosen;
    if (auto granted = grants.grant_file(**chosen); !granted) {
        return Error::other(std::string("file not usable: ") + sh::refusal_text(granted.error()));
    }
    return chosen;
}

Result<bool> confirm(const std::string& message, const std::string& title, std::uintptr_t owner) {
    const int answer = MessageBoxW(
        reinterpret_cast<HWND>(owner), mv_core::win::to_utf16(message).c_str(),
        mv_core::win::to_utf16(title).c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND);
    // MessageBoxW returns 0 only on failure, so a failed box is not taken for a No.
    if (answer == 0) return Error::io(mv_core::IoError::last_os_error());
    return answer == IDYES;
}

}  // namespace mirvane_lib::win::shell
