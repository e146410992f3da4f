// The fuzz corpora's PNG files decoded by ours and by Debian's Pillow (its
// own Python): every file the quick truecolour decoder reads must give
// Pillow's pixels, and the general decoder's, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/general_decode.h"
#include "mv-core/src/image/png/truecolour_decode.h"

namespace mv_core::image::png {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The repository's fuzz corpora, found from this file's place in it: the
// compiler names it as the build ran it, from an ancestor of the build
// folder that holds the test binary.
fs::path corpus_root() {
    const fs::path source(__FILE__);  // <repository>/mv-core/tests/image/png/this file
    std::error_code error;
    for (fs::path at = fs::read_symlink("/proc/self/exe", error).parent_path();;
         at = at.parent_path()) {
        if (fs::exists(at / source)) {
            fs::path repository = at / source;
            for (int up = 0; up < 5; ++up) repository = repository.parent_path();
            return repository / "fuzz" / "corpus";
        }
        if (at == at.parent_path()) return {};
    }
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pillow's pixels of the file as red, green, blue, alpha; nothing when it
// cannot read it.
std::optional<std::string> pillow_rgba(const fs::path& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
        path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

std::string as_rgba(std::span<const std::uint8_t> image_layout) {
    std::string out;
    out.reserve(image_layout.size());
    for (std::size_t i = 0; i + 3 < image_layout.size(); i += 4) {
        out += {char(image_layout[i + 2]), char(image_layout[i + 1]), char(image_layout[i]),
                char(image_layout[i + 3])};
    }
    return out;
}

TEST(CorpusDecode, QuickDecodesMatchPillowAndTheGeneralDecoder) {
    const fs::path root = corpus_root();
    ASSERT_TRUE(fs::is_directory(root)) << "no corpora beside " << __FILE__;
    const bool pillow = pillow_rgba(root / "png_decode" / "rgb_5x3.png").has_value();
    if (!pillow) std::fprintf(stderr, "no Pillow: the general decoder alone is compared\n");
    int taken = 0;
    for (const char* corpus : {"png_decode", "png_decode_paths", "png_round_trip"}) {
        for (const auto& entry : fs::directory_iterator(root / corpus)) {
            if (entry.path().extension() != ".png") continue;
            SCOPED_TRACE(entry.path().string());
            const Bytes file = read_file(entry.path());
            auto quick = decode_truecolour(file, kDecodeLimitPixels);
            if (!quick || !*quick) continue;
            ++taken;
            auto general = decode_general(file, kDecodeLimitPixels);
            ASSERT_TRUE(general);
            EXPECT_TRUE(std::ranges::equal((*quick)->pixels(), general->pixels()));
            // Pillow inflates with zlib, which refuses some streams the
            // decoders take alike (a length symbol past 285, say).
            const auto read = pillow ? pillow_rgba(entry.path()) : std::nullopt;
            if (read) EXPECT_TRUE(as_rgba((*quick)->pixels()) == *read);
        }
    }
    EXPECT_GE(taken, 3);  // the corpora's plain truecolour files were found
}

}  // namespace
}  // namespace mv_core::image::png
