#pragma once
// Builds the lines of a project-file record in a buffer and hands them to the
// output stream in large blocks. Numbers are formatted without the stream:
// coordinates as printf "%f" would (six digits after the point), integers in
// decimal. Every line ends with CR LF.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/math/Vector.h"

class RecordLineWriter {
 public:
  explicit RecordLineWriter(std::ostream& out);
  RecordLineWriter(const RecordLineWriter&) = delete;
  RecordLineWriter& operator=(const RecordLineWriter&) = delete;
  // Hands what is left to the stream and flushes it.
  ~RecordLineWriter();

  RecordLineWriter& Text(std::string_view text);
  RecordLineWriter& Signed(std::int64_t value);
  RecordLineWriter& Unsigned(std::uint64_t value);
  RecordLineWriter& Fixed(float value);
  // A file point from a stored position: x, then the third, then the second
  // component, joined by commas.
  RecordLineWriter& FilePoint(math::float3 stored);
  RecordLineWriter& EndLine();

 private:
  void Spill();

  std::ostream& mOut;
  std::string mBuffer;
};

// A float channel as a byte: times 255, truncated, low 8 bits. Values whose
// product does not fit a 32-bit integer (and NaN) give 0.
std::uint32_t ChannelByte(float channel);
// The colour packed as 0x00BBGGRR from its red, green and blue channels.
std::int32_t PackColour(math::float4 colour);
