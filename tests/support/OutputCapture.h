#pragma once
// Captures what is written to a stream (std::cout by default, or std::cerr) while alive, and gives the
// stream back afterwards with its buffer and number format as they were.
#include <iostream>
#include <sstream>
#include <string>

class OutputCapture {
public:
    explicit OutputCapture(std::ostream& stream = std::cout)
        : mStream(stream), mOld(stream.rdbuf(mBuffer.rdbuf())), mFlags(stream.flags()),
          mPrecision(stream.precision()) {}
    ~OutputCapture() {
        mStream.rdbuf(mOld);
        mStream.flags(mFlags);
        mStream.precision(mPrecision);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::string text() const { return mBuffer.str(); }
    void clear() { mBuffer.str(""); }

private:
    std::ostream& mStream;
    std::ostringstream mBuffer;
    std::streambuf* mOld;
    std::ios::fmtflags mFlags;
    std::streamsize mPrecision;
};
