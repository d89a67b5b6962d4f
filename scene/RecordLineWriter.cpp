/*
 * Formats text, integers and six-decimal floats into one string buffer. The buffer goes to the
 * stream once a completed line brings it to 64 KiB, and again on destruction. Only EndLine and the
 * destructor write to the stream, so a partial line is never handed over before the writer is
 * destroyed.
 */
#include "scene/RecordLineWriter.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

constexpr std::size_t kSpillBytes = std::size_t{1} << 16;

template <class Number>
void AppendInteger(std::string& buffer, Number value) {
  // 24 characters hold any 64-bit integer with its sign, which needs at most 20.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  if (error == std::errc{}) buffer.append(digits, end);
}

}  // namespace

RecordLineWriter::RecordLineWriter(std::ostream& out) : mOut(out) { mBuffer.reserve(kSpillBytes + 1024); }

RecordLineWriter::~RecordLineWriter() {
  Spill();
  mOut.flush();
}

RecordLineWriter& RecordLineWriter::Text(std::string_view text) {
  mBuffer.append(text);
  return *this;
}

RecordLineWriter& RecordLineWriter::Signed(std::int64_t value) {
  AppendInteger(mBuffer, value);
  return *this;
}

RecordLineWriter& RecordLineWriter::Unsigned(std::uint64_t value) {
  AppendInteger(mBuffer, value);
  return *this;
}

RecordLineWriter& RecordLineWriter::Fixed(float value) {
  // A float has 24 significant bits and 10^6 = 2^6 * 15625 has 14, so the
  // product in double is exact; rounding it to the nearest integer, ties to
  // even, is what printf does with the exact value. Beyond the range of that
  // shortcut (and for infinities and NaN) the library formats the value.
  const double scaled = static_cast<double>(value) * 1e6;
  if (std::fabs(scaled) < 9.0e18) {
    const std::int64_t rounded = std::llrint(scaled);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(rounded);
    // The magnitude is negated in unsigned arithmetic, so the most negative rounding does not
    // overflow.
    const std::uint64_t units = rounded < 0 ? 0u - magnitude : magnitude;
    char digits[32];
    char* end = digits;
    // The sign comes from the float rather than from the rounding, so -0.0000001 prints as
    // -0.000000, the same as printf.
    if (std::signbit(value)) *end++ = '-';
    end = std::to_chars(end, digits + sizeof digits, units / 1000000u).ptr;
    *end++ = '.';
    std::uint64_t fraction = units % 1000000u;
    // The six places after the point are filled right to left, keeping leading zeros. For example,
    // 1.05f rounds to 1050000 units, which gives "1" and then "050000".
    for (int place = 5; place >= 0; --place) {
      end[place] = static_cast<char>('0' + fraction % 10u);
      fraction /= 10u;
    }
    mBuffer.append(digits, end + 6);
    return *this;
  }
  // The largest float has 39 digits before the point.
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 6);
  if (error == std::errc{}) mBuffer.append(digits, end);
  return *this;
}

RecordLineWriter& RecordLineWriter::FilePoint(math::float3 stored) {
  // The file's second and third coordinates are swapped relative to storage, so z is written
  // before y.
  Fixed(stored.x).Text(",").Fixed(stored.z).Text(",").Fixed(stored.y);
  return *this;
}

RecordLineWriter& RecordLineWriter::EndLine() {
  mBuffer.append("\r\n");
  // The check runs only after a whole line, so the buffer can go past 64 KiB by up to that one
  // line before it spills.
  if (mBuffer.size() >= kSpillBytes) Spill();
  return *this;
}

void RecordLineWriter::Spill() {
  if (mBuffer.empty()) return;
  mOut.write(mBuffer.data(), static_cast<std::streamsize>(mBuffer.size()));
  mBuffer.clear();
}

std::uint32_t ChannelByte(float channel) {
  const float scaled = channel * 255.0f;
  // NaN fails this test as well, since every comparison with NaN is false.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  // The value passes through int32 so that negative products wrap: -1.0 gives -255, whose low byte
  // is 1.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xffu;
}

std::int32_t PackColour(math::float4 colour) {
  // Red goes in the low byte and alpha is not used. The sum is at most 0xFFFFFF, so the cast to
  // int32 stays positive.
  return static_cast<std::int32_t>(ChannelByte(colour.x) + 256u * ChannelByte(colour.y) +
                                   65536u * ChannelByte(colour.z));
}
