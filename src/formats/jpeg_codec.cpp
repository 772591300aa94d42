// JPEG through libjpeg(-turbo). libjpeg reports fatal errors through error_exit,
// which must not return; we longjmp back to the caller's frame and throw from
// there, so no C++ exception ever unwinds through libjpeg.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

#include "formats/codecs.h"

// The decoder writes bytes in the order B, G, R, A, which a little-endian uint32_t reads as
// 0xAARRGGBB.
static_assert(std::endian::native == std::endian::little, "pixels are decoded straight into B, G, R, A bytes");

namespace formats_detail {
namespace {

// Our writer makes baseline files; a progressive file with hundreds of scans
// is damage (and would make decoding crawl).
constexpr int kMaxScans = 100;

// `pub` must stay the first member: libjpeg knows only a pointer to it, and the callbacks cast
// that pointer back to the whole struct. `own_message` points to string literals and, when set,
// takes the place of libjpeg's own text.
struct JpegError {
  jpeg_error_mgr pub{};
  std::jmp_buf jump{};
  const char* own_message = nullptr;
};

// The jump is valid only while the function that called setjmp is still running, so each libjpeg
// call that can fail must come after it in the same function.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Replaces the default, which prints to stderr.
void OutputMessage(j_common_ptr) {}

// Negative levels are warnings, the rest are trace messages and are dropped. Warnings other than
// the early end are only counted, and decoding goes on.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  // A stream that stops early would decode as a grey smear; treat it as damage.
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegError*>(cinfo->err)->own_message = "JPEG stream is truncated";
    ErrorExit(cinfo);
  }
  cinfo->err->num_warnings++;
}

void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  // Checked while decoding runs, since the number of scans is not known from the header; the 101st
  // scan ends the decode.
  if (dinfo->input_scan_number > kMaxScans) {
    reinterpret_cast<JpegError*>(cinfo->err)->own_message = "JPEG stream has too many scans";
    ErrorExit(cinfo);
  }
}

void InitError(JpegError& err) {
  // jpeg_std_error fills in every handler, so it must run before the three overrides.
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  err.pub.emit_message = EmitMessage;
}

std::string ErrorText(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (err->own_message) return err->own_message;
  std::string text(JMSG_LENGTH_MAX, '\0');
  cinfo->err->format_message(cinfo, text.data());
  text.resize(std::strlen(text.c_str()));
  return "JPEG error: " + text;
}

// Writes the stream into a vector that lives outside the setjmp frame.
struct VectorDest {
  // First member for the same reason as in JpegError: `cinfo->dest` is cast back to the whole
  // struct.
  jpeg_destination_mgr pub{};
  std::vector<uint8_t> bytes;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDest*>(cinfo->dest);
  dest->bytes.resize(16384);
  dest->pub.next_output_byte = dest->bytes.data();
  dest->pub.free_in_buffer = dest->bytes.size();
}

// Called when the buffer is full, so its whole size counts as used. Growing may move the vector,
// and both pointers have to be set anew: from 16384 bytes it goes to 32768, with writing resumed
// at offset 16384 and 16384 bytes free.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDest*>(cinfo->dest);
  const size_t used = dest->bytes.size();
  dest->bytes.resize(used * 2);
  dest->pub.next_output_byte = dest->bytes.data() + used;
  dest->pub.free_in_buffer = dest->bytes.size() - used;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDest*>(cinfo->dest);
  // Cuts off the unused tail: 32768 bytes with 10000 free leave 22768.
  dest->bytes.resize(dest->bytes.size() - dest->pub.free_in_buffer);
}

std::vector<uint8_t> Encode(int width, int height, const uint8_t* rows, int components, J_COLOR_SPACE space,
                            int quality) {
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    throw FormatError("Cannot encode an empty or oversized picture as JPEG");
  jpeg_compress_struct cinfo{};
  JpegError err;
  VectorDest dest;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  cinfo.err = &err.pub;
  InitError(err);
  // `err` and `dest` are built before this point, so a jump back skips no destructor, and the
  // throw releases the bytes gathered so far.
  if (setjmp(err.jump)) {
    const std::string message = ErrorText(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_destroy_compress(&cinfo);
    throw FormatError(message);
  }
  jpeg_create_compress(&cinfo);
  // Set after jpeg_create_compress, which clears the struct except for its error handler.
  cinfo.dest = &dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * components;
  // jpeg_write_scanlines advances `next_scanline`, which both ends the loop and selects the row.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rows + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::move(dest.bytes);
}

}  // namespace

TBitmapExAJPG DecodeJpeg(const uint8_t* data, size_t size) {
  TBitmapExAJPG out;
  jpeg_decompress_struct cinfo{};
  JpegError err;
  jpeg_progress_mgr progress{};
  cinfo.err = &err.pub;
  InitError(err);
  if (setjmp(err.jump)) {
    const std::string message = ErrorText(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_destroy_decompress(&cinfo);
    throw FormatError(message);
  }
  jpeg_create_decompress(&cinfo);
  // The monitor is attached after creation because jpeg_create_decompress clears the struct,
  // keeping `err`.
  progress.progress_monitor = ProgressMonitor;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Even a flat picture costs our encoder about a byte per 64 pixels, so a
  // header that claims far more than the stream could hold is damage.
  const uint64_t pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
  // Comes before Resize, so a false header cannot cause a huge allocation. A 100-byte stream may
  // claim 100 * 1024 + 65536 = 167936 pixels: 400 x 400 passes, 500 x 500 is refused.
  if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide ||
      pixels > static_cast<uint64_t>(size) * 1024 + 65536) {
    err.own_message = "JPEG picture size does not fit its stream";
    ErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  // libjpeg-turbo fills the alpha byte with 255 in this format, so the decoded pixels are opaque.
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  out.Resize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  out.bits = 24;
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each row is decoded straight into the picture, whose 4-byte pixels match the output format,
    // so no copy is needed.
    JSAMPROW row =
        reinterpret_cast<JSAMPROW>(&out.pixels[static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width]);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

std::vector<uint8_t> EncodeGreyJpeg(int width, int height, const std::vector<uint8_t>& grey, int quality) {
  // Encode reads width * height bytes through a bare pointer and cannot check the length itself.
  // An empty 0 x 0 picture passes here and is refused there.
  if (grey.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw FormatError("Grey picture size mismatch");
  return Encode(width, height, grey.data(), 1, JCS_GRAYSCALE, quality);
}

}  // namespace formats_detail

// The fourth byte of each pixel is skipped as padding, so alpha is lost.
std::vector<uint8_t> EncodeJpeg(const TBitmapExAJPG& image, int quality) {
  return formats_detail::Encode(image.width, image.height, reinterpret_cast<const uint8_t*>(image.pixels.data()), 4,
                                JCS_EXT_BGRX, quality);
}
