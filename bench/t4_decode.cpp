// Our T.4 decoder against libtiff's on the same full-size signatures: 1728-pixel lines, as
// much image as an 8,191-character signature section carries. libtiff is loaded at run time
// so that nothing else in the build links it. Both decode every scan line into the same
// bitmap, compared pixel for pixel first; the ratio printed at the end is libtiff's time
// over ours.
#include "responses/Signature.h"
#include "responses/T4Decoder.h"

#include <benchmark/benchmark.h>
#include <cstdio>

#if __has_include(<tiffio.h>)
#include <dlfcn.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1728;
constexpr int kRowBytes = kWidth / 8;
// What an 8,191-character section carries: "$", six header characters, ";", the data, "$".
constexpr int kMaxImageBytes = (responses::kMaxSignatureSection - 9) / 4 * 3;

// ---- libtiff, loaded at run time ---------------------------------------------------------

struct Libtiff {
  decltype(&TIFFClientOpen) clientOpen = nullptr;
  decltype(&TIFFClose) close = nullptr;
  decltype(&TIFFSetField) setField = nullptr;
  decltype(&TIFFWriteScanline) writeScanline = nullptr;
  decltype(&TIFFReadRawStrip) readRawStrip = nullptr;
  decltype(&TIFFReadEncodedStrip) readEncodedStrip = nullptr;
  decltype(&TIFFRawStripSize) rawStripSize = nullptr;
  decltype(&TIFFSetErrorHandler) setErrorHandler = nullptr;
  decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
  bool loaded = false;

  Libtiff() {
    void *library = dlopen("libtiff.so.6", RTLD_NOW);
    if (!library)
      return;
    auto load = [library](auto &function, const char *name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    loaded =
        load(clientOpen, "TIFFClientOpen") && load(close, "TIFFClose") &&
        load(setField, "TIFFSetField") && load(writeScanline, "TIFFWriteScanline") &&
        load(readRawStrip, "TIFFReadRawStrip") && load(readEncodedStrip, "TIFFReadEncodedStrip") &&
        load(rawStripSize, "TIFFRawStripSize") && load(setErrorHandler, "TIFFSetErrorHandler") &&
        load(setWarningHandler, "TIFFSetWarningHandler");
    if (loaded) {
      setErrorHandler(nullptr);
      setWarningHandler(nullptr);
    }
  }
};

Libtiff &Tiff() {
  static Libtiff tiff;
  return tiff;
}

// A TIFF file in memory, for libtiff's client I/O.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  toff_t position = 0;

  static tmsize_t Read(thandle_t h, void *buffer, tmsize_t size) {
    auto *file = static_cast<MemoryFile *>(h);
    const toff_t available =
        file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
    const toff_t n = std::min<toff_t>(available, static_cast<toff_t>(size));
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
  }
  static tmsize_t Write(thandle_t h, void *buffer, tmsize_t size) {
    auto *file = static_cast<MemoryFile *>(h);
    const toff_t end = file->position + static_cast<toff_t>(size);
    if (end > file->bytes.size())
      file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, static_cast<std::size_t>(size));
    file->position = end;
    return size;
  }
  static toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto *file = static_cast<MemoryFile *>(h);
    const toff_t base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? file->position
                                             : file->bytes.size();
    file->position = base + offset;
    return file->position;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<MemoryFile *>(h)->bytes.size(); }
  static int Map(thandle_t, void **, toff_t *) { return 0; }
  static void Unmap(thandle_t, void *, toff_t) {}

  TIFF *Open(const char *mode) {
    position = 0;
    return Tiff().clientOpen("signature", mode, this, Read, Write, Seek, Close, Size, Map, Unmap);
  }
};

// ---- the signatures ----------------------------------------------------------------------

// A pen drawing loops across the line: a handwritten signature at fax width.
std::vector<std::vector<unsigned char>> Scribble(int rows, unsigned seed) {
  std::vector<std::vector<unsigned char>> image(rows, std::vector<unsigned char>(kRowBytes, 0));
  std::mt19937 random(seed);
  auto plot = [&](int x, int y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < rows)
      image[y][x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  };
  double x = 20, y = rows / 2.0, dx = 1.5, dy = 0;
  for (int step = 0; step < kWidth * 6; ++step) {
    dy += (static_cast<int>(random() % 1001) - 500) / 900.0 - (y - rows / 2.0) / (rows * 2.0);
    dy = std::clamp(dy, -2.5, 2.5);
    dx = std::clamp(dx + (static_cast<int>(random() % 1001) - 480) / 700.0, -1.0, 3.0);
    x += dx;
    y += dy;
    if (x > kWidth - 20)
      x = 20;
    for (int pen = 0; pen < 3; ++pen)
      plot(static_cast<int>(x) + pen, static_cast<int>(y));
  }
  return image;
}

// Short runs everywhere: the most codes per byte of data.
std::vector<std::vector<unsigned char>> Stipple(int rows, unsigned seed) {
  std::vector<std::vector<unsigned char>> image(rows, std::vector<unsigned char>(kRowBytes, 0));
  std::mt19937 random(seed);
  for (auto &row : image)
    for (auto &byte : row)
      byte = static_cast<unsigned char>(random() & random());
  return image;
}

struct Signature {
  MemoryFile file;                 // the TIFF libtiff reads
  std::vector<std::uint8_t> image; // the same strip, end-of-page codes added, for ours
  int rows = 0;
};

// Encodes rows with libtiff (Group 3, one-dimensional, most significant bit first).
bool Encode(const std::vector<std::vector<unsigned char>> &rows, Signature &out) {
  Libtiff &tiff = Tiff();
  out.file = MemoryFile{};
  TIFF *t = out.file.Open("w");
  if (!t)
    return false;
  tiff.setField(t, TIFFTAG_IMAGEWIDTH, kWidth);
  tiff.setField(t, TIFFTAG_IMAGELENGTH, static_cast<int>(rows.size()));
  tiff.setField(t, TIFFTAG_BITSPERSAMPLE, 1);
  tiff.setField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  tiff.setField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
  tiff.setField(t, TIFFTAG_GROUP3OPTIONS, 0);
  tiff.setField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  tiff.setField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  tiff.setField(t, TIFFTAG_ROWSPERSTRIP, static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    std::vector<unsigned char> row = rows[y];
    if (tiff.writeScanline(t, row.data(), static_cast<uint32_t>(y), 0) < 0) {
      tiff.close(t);
      return false;
    }
  }
  tiff.close(t);

  t = out.file.Open("r");
  if (!t)
    return false;
  const tmsize_t size = tiff.rawStripSize(t, 0);
  out.image.resize(static_cast<std::size_t>(size));
  tiff.readRawStrip(t, 0, out.image.data(), size);
  tiff.close(t);
  // libtiff ends the strip without the end of page; the host's image carries six EOLs.
  const unsigned char rtc[9] = {0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01};
  out.image.insert(out.image.end(), rtc, rtc + 9);
  out.rows = static_cast<int>(rows.size());
  return true;
}

// As many rows as fit the section.
Signature Build(std::vector<std::vector<unsigned char>> (*make)(int, unsigned)) {
  Signature best;
  for (int rows = 16;; rows += 8) {
    Signature candidate;
    if (!Encode(make(rows, 99), candidate) || int(candidate.image.size()) > kMaxImageBytes)
      break;
    best = std::move(candidate);
  }
  return best;
}

const Signature &Data(int which) {
  static const Signature scribble = Build(Scribble);
  static const Signature stipple = Build(Stipple);
  return which == 0 ? scribble : stipple;
}

const char *kNames[] = {"scribble", "stipple"};

// Both sides decode every scan line of the same data into a bitmap of the same layout:
// ours in its every-line mode (scan line k at y = k + 1), libtiff into its strip buffer.
constexpr auto kAllLines = responses::T4Lines::Every;

void Ours(benchmark::State &state) {
  const Signature &signature = Data(static_cast<int>(state.range(0)));
  std::size_t runs = 0;
  for (auto _ : state) {
    const responses::T4Drawing drawing = responses::DecodeT4(signature.image, kAllLines);
    runs = drawing.runs.size();
    benchmark::DoNotOptimize(drawing.runs.data());
  }
  state.SetLabel(std::string(kNames[state.range(0)]) + ", " + std::to_string(signature.rows) +
                 " lines, " + std::to_string(signature.image.size()) + " bytes, " +
                 std::to_string(runs) + " runs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * signature.image.size()));
}

// Our runs into a bitmap laid out as libtiff's: scan line k in row k.
void FillBitmap(const responses::T4Drawing &drawing, std::vector<unsigned char> &bitmap) {
  std::fill(bitmap.begin(), bitmap.end(), 0);
  const std::size_t rows = bitmap.size() / kRowBytes;
  for (const responses::T4Run &run : drawing.runs) {
    const std::size_t line = static_cast<std::size_t>(run.y);
    if (run.y < 0 || line >= rows)
      continue;
    unsigned char *row = bitmap.data() + line * kRowBytes;
    const int end = std::min(run.x + run.length, kWidth);
    for (int x = run.x; x < end; ++x)
      row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
  }
}

std::vector<unsigned char> Bitmap(const Signature &signature) {
  return std::vector<unsigned char>(static_cast<std::size_t>(signature.rows * kRowBytes));
}

void OursIntoBitmap(benchmark::State &state) {
  const Signature &signature = Data(static_cast<int>(state.range(0)));
  std::vector<unsigned char> bitmap = Bitmap(signature);
  for (auto _ : state) {
    FillBitmap(responses::DecodeT4(signature.image, kAllLines), bitmap);
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.SetLabel(kNames[state.range(0)]);
}

// Both decoders must agree on every pixel of every line before their times mean anything.
bool SamePixels(int which) {
  Signature signature = Data(which);
  TIFF *t = signature.file.Open("r");
  if (!t)
    return false;
  std::vector<unsigned char> theirs = Bitmap(signature);
  const tmsize_t n =
      Tiff().readEncodedStrip(t, 0, theirs.data(), static_cast<tmsize_t>(theirs.size()));
  Tiff().close(t);
  if (n != static_cast<tmsize_t>(theirs.size()))
    return false;
  const responses::T4Drawing drawing = responses::DecodeT4(signature.image, kAllLines);
  if (drawing.outcome != responses::T4Outcome::Complete || drawing.height != signature.rows)
    return false;
  // Nothing may fall outside the lines the image has.
  for (const responses::T4Run &run : drawing.runs)
    if (run.y < 0 || run.y >= signature.rows || run.x + run.length > kWidth)
      return false;
  std::vector<unsigned char> ours = Bitmap(signature);
  FillBitmap(drawing, ours);
  return ours == theirs;
}

void Libtiff(benchmark::State &state) {
  Signature signature = Data(static_cast<int>(state.range(0)));
  TIFF *t = signature.file.Open("r");
  if (!t) {
    state.SkipWithError("libtiff cannot read its own file");
    return;
  }
  std::vector<unsigned char> bitmap = Bitmap(signature);
  for (auto _ : state) {
    const tmsize_t n =
        Tiff().readEncodedStrip(t, 0, bitmap.data(), static_cast<tmsize_t>(bitmap.size()));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(bitmap.data());
  }
  Tiff().close(t);
  state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(Ours)->Arg(0)->Arg(1);
BENCHMARK(OursIntoBitmap)->Arg(0)->Arg(1);
BENCHMARK(Libtiff)->Arg(0)->Arg(1);

// Keeps every result so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv) {
  if (!Tiff().loaded) {
    std::fprintf(stderr, "libtiff (libtiff.so.6) is not installed\n");
    return 1;
  }
  for (int which = 0; which < 2; ++which) {
    if (!SamePixels(which)) {
      std::fprintf(stderr, "%s: our pixels differ from libtiff's\n", kNames[which]);
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int which = 0; which < 2; ++which) {
    const std::string arg = "/" + std::to_string(which);
    const double ours = reporter.times["Ours" + arg];
    const double bitmap = reporter.times["OursIntoBitmap" + arg];
    const double theirs = reporter.times["Libtiff" + arg];
    // The headline is like with like: both decode every line of the same data into the
    // same bitmap; ours into runs only comes second.
    if (ours > 0 && bitmap > 0 && theirs > 0)
      std::printf("%s: libtiff time / ours = %.2f decoding into a bitmap (%.2f into runs only)\n",
                  kNames[which], theirs / bitmap, theirs / ours);
  }
  benchmark::Shutdown();
  return 0;
}
#else
// Without libtiff's header (package libtiff-dev) there is nothing to compare against.
int main() {
  std::fprintf(stderr, "built without libtiff's header (libtiff-dev)\n");
  return 1;
}
#endif
