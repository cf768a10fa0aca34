#pragma once

#include <cstddef>

#include "core/SaveStream.h"

// The thirteen save files as they travel to and from the cloud: decrypted,
// with the cipher's zero padding, by file index 0..12 (0 the slot index).
namespace CloudCopy {

// Reads file n whole and decrypts it whole into out. False when the file
// does not exist or cannot be read (logs "write, path = %s" first and
// "can not open file %s" on a miss, as the title's save poll did).
bool exportFile(int n, SaveBytes& out);

// Encrypts the received bytes and writes them as file n, atomically. Bytes
// that do not read as a valid file n (an index for 0, slot n's campaign for
// 1..12) are refused with an error line and the local file is kept; so is a
// failed write ("can not create file %s").
bool importFile(int n, const unsigned char* data, size_t size);

}  // namespace CloudCopy
