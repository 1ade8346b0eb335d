/*
 * Takes over a malloc-family buffer at construction and frees it in the destructor.
 */
#include "media/codec/file_data_source.h"

#include <cstdlib>

namespace audio {

FileDataSource::FileDataSource(float* data, int64_t size, AudioFormat format)
    : data(data), size(size), format(format) {}

FileDataSource::~FileDataSource() { std::free(data); }

}  // namespace audio
