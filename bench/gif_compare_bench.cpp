// Our GIF encoder beside Debian's ffmpeg (palettegen and paletteuse, both in
// diff mode) on the same raw 1920 × 1200 frames at 10 frames a second: the
// file size, and the PSNR of the coalesced frames against the source frames.
// Both files are decoded and coalesced with giflib. Run by hand:
// mv-gif-compare-bench [frames] (ffmpeg must be on the PATH).
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/gif_scenes.h"
#include "mv-media/src/gif/encoder.h"

namespace {

using namespace mv_bench::gif;
namespace fs = std::filesystem;

// Used for our encoder, for ffmpeg's frame rate and for counting frames in measure. It has to
// divide 100 evenly, since 100 / kDelay is an integer division.
constexpr std::uint32_t kDelay = 10;  // hundredths of a second: 10 fps
constexpr std::size_t kPixels = std::size_t{kW} * kH;

// Returns frames + 1 pictures, the plain desktop first. A step edits its frame in place, so the
// last one is copied before it is changed. All are held at once: 21 frames of 9,216,000 bytes take
// about 194 MB.
std::vector<Frame> record(const Scene& scene, int frames) {
    std::vector<Frame> out{desktop()};
    for (int i = 1; i <= frames; ++i) {
        out.push_back(out.back());
        scene.step(out.back(), i);
    }
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::uint8_t> encode_ours(const std::vector<Frame>& frames) {
    mv_media::gif::GifEncoder encoder(kW, kH);
    for (const Frame& frame : frames)
        if (!encoder.add_frame(frame, kDelay)) std::abort();
    return std::move(encoder).finish();
}

// Pipes the raw frames into ffmpeg and reads back the file it wrote. The pixel format bgr0 matches
// the byte order of the scenes, and -y lets each scene overwrite the file of the one before. The
// input is split because palettegen uses up one copy to make the palette that paletteuse applies
// to the other.
std::optional<std::vector<std::uint8_t>> encode_ffmpeg(const std::vector<Frame>& frames,
                                                       const fs::path& out) {
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgr0 -s " +
        std::to_string(kW) + "x" + std::to_string(kH) + " -framerate " +
        std::to_string(100 / kDelay) +
        " -i - -filter_complex "
        "\"split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=diff_mode=rectangle\" "
        "-f gif '" +
        out.string() + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return std::nullopt;
    bool written = true;
    // After a short write the && skips the remaining frames.
    for (const Frame& frame : frames)
        written = written && std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
    // pclose stands first so that it runs even after a failed write. It ends ffmpeg's input and
    // waits for it to exit, and only then is the file complete.
    if (pclose(pipe) != 0 || !written) return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Quality {
    double psnr = 0;
    double worst_frame_psnr = 0;
    std::size_t frames = 0;  // coalesced frames, each delay counted in source frames
};

// No error at all gives infinity instead of a division by zero. An error of 1 in every sample
// gives 10 * log10(65025), about 48.1 dB.
double psnr_of(double squared_error, std::size_t samples) {
    if (squared_error == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squared_error);
}

// Decodes the file with giflib, paints each frame on the canvas by its
// disposal and transparency, and compares every shown frame, repeated for as
// many source frames as its delay lasts, with the source.
std::optional<Quality> measure(const fs::path& file, const std::vector<Frame>& source) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) return std::nullopt;
    // The canvas and the source frames are kW by kH, so a file of another size cannot be compared.
    if (DGifSlurp(gif) != GIF_OK || gif->SWidth != static_cast<int>(kW) ||
        gif->SHeight != static_cast<int>(kH)) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    std::vector<std::uint8_t> canvas(kPixels * 3, 0), saved;
    double total_error = 0;
    double worst = INFINITY;
    std::size_t shown = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // These values stand for a frame without a graphics control block: no delay, and a
        // transparent index that matches no pixel.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        // Must be copied before painting, as this disposal brings back what was there before the
        // frame.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int cx = d.Left + x, cy = d.Top + y;
                const int index = image.RasterBits[std::size_t(y) * d.Width + x];
                // A skipped pixel keeps what the canvas already shows, which is how transparent
                // areas carry the earlier picture forward.
                if (cx >= static_cast<int>(kW) || cy >= static_cast<int>(kH) ||
                    index == gcb.TransparentColor || !map || index >= map->ColorCount)
                    continue;
                std::uint8_t* p = &canvas[(std::size_t(cy) * kW + cx) * 3];
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
        }
        // Rounds to whole source frames, at least one: a delay of 20 gives 25 / 10 = 2, and a
        // delay of 0 gives 5 / 10 = 0, raised to 1.
        const std::size_t lasts = std::max<std::size_t>(1, (gcb.DelayTime + kDelay / 2) / kDelay);
        for (std::size_t k = 0; k < lasts && shown < source.size(); ++k, ++shown) {
            const Frame& want = source[shown];
            double frame_error = 0;
            for (std::size_t p = 0; p < kPixels; ++p) {
                // The canvas holds red, green, blue in three bytes; the source holds blue, green,
                // red and a fourth byte, so red is compared with byte 2.
                const double dr = double(canvas[p * 3]) - want[p * 4 + 2];
                const double dg = double(canvas[p * 3 + 1]) - want[p * 4 + 1];
                const double db = double(canvas[p * 3 + 2]) - want[p * 4];
                frame_error += dr * dr + dg * dg + db * db;
            }
            total_error += frame_error;
            worst = std::min(worst, psnr_of(frame_error, kPixels * 3));
        }
        // Disposal comes after the comparison because it prepares the canvas for the next frame,
        // not the one being shown.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        } else if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < std::min<int>(d.Top + d.Height, kH); ++y)
                std::fill_n(&canvas[(std::size_t(y) * kW + d.Left) * 3],
                            std::size_t(std::min<int>(d.Width, int(kW) - d.Left)) * 3, 0);
        }
    }
    DGifCloseFile(gif, &error);
    // The overall figure comes from the summed squared error, so it is not the mean of the frames'
    // PSNR values.
    return Quality{psnr_of(total_error, shown * kPixels * 3), worst, shown};
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the file can be read straight
    // away.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void compare(const Scene& scene, int frames, const fs::path& dir) {
    // Recorded once for both encoders: some scenes keep state between calls, so a second recording
    // would give different pictures.
    const std::vector<Frame> source = record(scene, frames);
    const fs::path ours_path = dir / "ours.gif", ffmpeg_path = dir / "ffmpeg.gif";

    auto start = std::chrono::steady_clock::now();
    const std::vector<std::uint8_t> ours = encode_ours(source);
    // Stops before the file is written. The ffmpeg time below also covers starting the process,
    // piping the frames and reading the result.
    const double ours_s = seconds_since(start);
    write_file(ours_path, ours);

    start = std::chrono::steady_clock::now();
    const auto theirs = encode_ffmpeg(source, ffmpeg_path);
    const double ffmpeg_s = seconds_since(start);

    const auto our_quality = measure(ours_path, source);
    if (!our_quality) {
        std::printf("%-22s our file does not decode\n", scene.name);
        return;
    }
    std::printf("%-22s ours   %9zu bytes  PSNR %6.2f dB (worst frame %6.2f)  %5.2f s\n", scene.name,
                ours.size(), our_quality->psnr, our_quality->worst_frame_psnr, ours_s);
    if (!theirs) {
        std::printf("%-22s ffmpeg failed\n", "");
        return;
    }
    const auto their_quality = measure(ffmpeg_path, source);
    if (!their_quality) {
        std::printf("%-22s ffmpeg's file does not decode\n", "");
        return;
    }
    std::printf("%-22s ffmpeg %9zu bytes  PSNR %6.2f dB (worst frame %6.2f)  %5.2f s\n", "",
                theirs->size(), their_quality->psnr, their_quality->worst_frame_psnr, ffmpeg_s);
    // A ratio below 1 means our file is smaller; a positive difference means our frames are closer
    // to the source.
    std::printf("%-22s size ours/ffmpeg %.3f, PSNR ours-ffmpeg %+.2f dB\n", "",
                double(ours.size()) / double(theirs->size()),
                our_quality->psnr - their_quality->psnr);
    // With a different count, the PSNR values do not cover the same set of frames.
    if (our_quality->frames != source.size() || their_quality->frames != source.size())
        std::printf("%-22s frames shown: ours %zu, ffmpeg %zu, of %zu\n", "", our_quality->frames,
                    their_quality->frames, source.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0, which leaves the desktop frame alone.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    const fs::path dir = fs::temp_directory_path() / ("mv-gif-compare-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf(
        "GIF: ours beside ffmpeg (palettegen/paletteuse, diff mode), 1920 x 1200, "
        "%d frames at 10 fps\n",
        frames + 1);
    for (const Scene& scene : scenes()) compare(scene, frames, dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
