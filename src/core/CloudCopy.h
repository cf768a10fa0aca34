#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "core/FileOperation.h"
#include "core/SaveStream.h"

// The thirteen save files as they travel to and from the cloud: decrypted,
// with the cipher's zero padding, by file index 0..12 (0 the slot index).
namespace CloudCopy {

// Reads file n whole and decrypts it whole into out. False when the file
// does not exist or cannot be read (logs "write, path = %s" first and
// "can not open file %s" on a miss, as the title's save poll did).
bool exportFile(int n, SaveBytes& out);

// Whether the bytes read as a valid file n: an index for 0, slot n's campaign
// for 1..12. Writes nothing; a refusal is logged as an error.
bool checkFile(int n, const unsigned char* data, size_t size);

// Encrypts the received bytes and writes them as file n, atomically. Bytes
// that fail checkFile are refused and the local file is kept; so is a failed
// write ("can not create file %s").
bool importFile(int n, const unsigned char* data, size_t size);

// The copies of one cloud load, by file index; nullopt where none came.
using CopySet = std::array<std::optional<SaveBytes>, FileOperation::kFileCount>;

// A set is whole when it holds a valid index and a valid copy of every slot
// that index marks used. A slot it marks unused may lack one.
bool isWholeSet(const CopySet& set);

// Writes a whole set over the local files: the slots first, the index last,
// each atomically. When a write fails, the files already replaced are put
// back as they were (a file that did not exist is removed again) and false is
// returned. A set that is not whole writes nothing.
bool commitSet(const CopySet& set);

}  // namespace CloudCopy
