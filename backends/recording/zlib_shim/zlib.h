#pragma once
// The part of zlib's interface that the recordings use, over the small zlib
// (backends/recording/small_zlib.h), for the web build, whose compiler brings
// no zlib. Streams are unpacked from input given whole before reading ends.

#include <cstddef>

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef uLong uLongf;

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_STREAM_ERROR (-2)
#define Z_DATA_ERROR (-3)
#define Z_BUF_ERROR (-5)
#define Z_NO_FLUSH 0
#define Z_FINISH 4
#define Z_BEST_COMPRESSION 9

struct z_stream {
  Bytef* next_in = nullptr;
  uInt avail_in = 0;
  uLong total_in = 0;
  Bytef* next_out = nullptr;
  uInt avail_out = 0;
  uLong total_out = 0;
  void* state = nullptr;
};

int inflateInit(z_stream* stream);
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);
int deflateInit(z_stream* stream, int level);
int deflate(z_stream* stream, int flush);
int deflateEnd(z_stream* stream);
uLong compressBound(uLong size);
int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level);
