// The encoder's files read by independent decoders: Pillow, giflib and
// gifsicle. Native only: the tools run on the build machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "mv-media/src/gif/encoder.h"
#include "mv-media/tests/gif/gif_walk.h"

namespace mv_media::gif {
namespace {

namespace fs = std::filesystem;
using testing::paint;
using testing::solid;

// Gives each test a directory of its own, removed afterwards, and helpers to write a file there
// and run a decoder on it.
class GifDecoders : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() /
               ("mv-gif-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the bytes are on hand
        // before a decoder opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Gives back what the command printed, with a nonzero status added at the end. A comparison
    // with an empty string thereby also fails for a tool that exits nonzero without a word; 2>&1
    // in the commands brings error messages in as well.
    static std::string run(const std::string& command) {
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return output;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        const int status = ::pclose(pipe);
        // pclose gives the wait status, not the bare exit code: exit code 1 shows as 256.
        if (status != 0) output += "\nexit status " + std::to_string(status);
        return output;
    }

    fs::path dir_;
};

// A GIF of one frame whose indices are given as they are: the palette is
// grey, so a decoder's palette indices can be compared directly.
std::vector<std::uint8_t> raw_gif(std::uint32_t width, std::uint32_t height,
                                  const std::vector<std::uint8_t>& indices) {
    // An encoder without frames gives header and trailer; the trailer goes, since the image must
    // stand before it.
    std::vector<std::uint8_t> gif = GifEncoder(width, height).finish();
    gif.pop_back();
    // The image descriptor, at position 0,0. Sizes go low byte first: a width of 300 becomes 0x2C,
    // 0x01.
    const std::uint8_t image[] = {0x2C,
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<std::uint8_t>(width),
                                  static_cast<std::uint8_t>(width >> 8),
                                  static_cast<std::uint8_t>(height),
                                  static_cast<std::uint8_t>(height >> 8),
                                  0x87};
    gif.insert(gif.end(), std::begin(image), std::end(image));
    // Entry i is the grey i, i, i, so all 256 entries differ and a decoded colour names its index.
    for (int i = 0; i < 256; ++i) gif.insert(gif.end(), 3, static_cast<std::uint8_t>(i));
    gif.push_back(8);
    const std::vector<std::uint8_t> data = lzw_compress(indices, 8);
    // Sub-blocks hold at most 255 bytes, each behind its length: 600 bytes go out as 255, 255 and
    // 90.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        gif.push_back(static_cast<std::uint8_t>(n));
        gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

// Tests the LZW coder apart from quantising: random indices are compressed, wrapped by raw_gif and
// compared index by index after two decoders have read them.
TEST_F(GifDecoders, RandomStreamsAcrossTableResetsDecodeExactly) {
    const struct {
        const char* name;
        std::uint32_t width, height;
        int alphabet;  // distinct indices: few repeat strings, many fill the table fast
    } cases[] = {
        {"one pixel", 1, 1, 1},
        {"small alphabet", 300, 200, 4},
        {"full alphabet", 400, 300, 256},
        {"255 × k bytes", 255, 8, 256},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> indices(std::size_t{c.width} * c.height);
        for (auto& index : indices) index = static_cast<std::uint8_t>(random() % c.alphabet);
        const fs::path gif = write("raw.gif", raw_gif(c.width, c.height, indices));
        const fs::path expected = write("expected.bin", indices);
        // Pillow: palette indices.
        EXPECT_EQ(run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                      "Image.open(sys.argv[1]); "
                      "sys.exit(0 if im.tobytes() == open(sys.argv[2], 'rb').read() else 1)\" '" +
                      gif.string() + "' '" + expected.string() + "' 2>&1"),
                  "");
        // giflib: grey RGB triples, each byte the index.
        const fs::path rgb = dir_ / "out.rgb";
        EXPECT_EQ(run("gif2rgb -1 -o '" + rgb.string() + "' '" + gif.string() + "' 2>&1"), "");
        std::ifstream in(rgb, std::ios::binary);
        const std::string decoded((std::istreambuf_iterator<char>(in)), {});
        // Stops the test on a short output, before the loop below would read past its end.
        ASSERT_EQ(decoded.size(), indices.size() * 3);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            ASSERT_EQ(static_cast<std::uint8_t>(decoded[i * 3]), indices[i]) << "pixel " << i;
        }
    }
}

// The encoder stores changed rectangles, yet each frame a decoder composes must equal the whole
// recorded picture.
TEST_F(GifDecoders, FramesCoalesceToWhatWasRecorded) {
    // Colours at cell centres survive quantising unchanged.
    constexpr std::uint32_t kW = 96, kH = 64;
    std::vector<std::vector<std::uint8_t>> shown;
    // Cells are 8 wide, so a centre is 8k + 4: 12 is 8 + 4, 132 is 16 × 8 + 4, 252 is 31 × 8 + 4.
    std::vector<std::uint8_t> frame = solid(kW, kH, 4, 12, 20);
    shown.push_back(frame);
    paint(frame, kW, {10, 10, 20, 8}, 252, 4, 4);
    shown.push_back(frame);
    paint(frame, kW, {50, 30, 40, 30}, 4, 252, 132);
    // A patch of the old background inside the changed rectangle: it must show again in the third
    // frame.
    paint(frame, kW, {52, 31, 3, 3}, 4, 12, 20);
    shown.push_back(frame);

    GifEncoder encoder(kW, kH);
    for (const auto& f : shown) ASSERT_TRUE(encoder.add_frame(f, 10));
    ASSERT_TRUE(encoder.add_frame(shown.back(), 15));  // held longer
    const fs::path gif = write("frames.gif", std::move(encoder).finish());

    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::vector<std::uint8_t> rgb;
        // From BGRx to the RGB order Pillow gives, dropping the fourth byte.
        for (std::size_t p = 0; p < shown[i].size(); p += 4) {
            rgb.insert(rgb.end(), {shown[i][p + 2], shown[i][p + 1], shown[i][p]});
        }
        const fs::path expected = write("expected-" + std::to_string(i) + ".rgb", rgb);
        EXPECT_EQ(
            run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                "Image.open(sys.argv[1]); "
                "im.seek(int(sys.argv[3])); "
                "sys.exit(0 if im.convert('RGB').tobytes() == open(sys.argv[2], 'rb').read() else "
                "1)\" '" +
                gif.string() + "' '" + expected.string() + "' " + std::to_string(i) + " 2>&1"),
            "")
            << "frame " << i;
    }

    const std::string info = run("gifsicle --info '" + gif.string() + "' 2>&1");
    // Four frames were added, but the last equals the third and only lengthens it: 10 + 15
    // hundredths give the 0.25 s below.
    EXPECT_NE(info.find("3 images"), std::string::npos) << info;
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("+ image #1 20x8 at 10,10 transparent 255"), std::string::npos) << info;
    EXPECT_NE(info.find("+ image #2 40x30 at 50,30 transparent 255"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.25s"), std::string::npos) << info;
}

}  // namespace
}  // namespace mv_media::gif
