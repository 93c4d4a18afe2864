#pragma once
// The data dir's files a session starts from: read by the recorder before the game starts, and
// written by a replay into an empty data dir before its game starts. A replay never writes
// outside the data dir (names are checked, links are not followed, nothing is created through
// a folder that was not made here) and never over a file: a data dir that holds anything but
// the lock is refused, so a player's own files are never replaced by a script's.
#include <string>
#include <vector>

#include "host/script_header.h"

// Every regular file under `dataDir` that a game may read, in name order; the lock, this
// program's temporary files, links and special files are left out, and so are files a script
// line cannot carry (too large, too many, an unwritable name), each named in *left.
std::vector<StartFile> readStartFiles(const std::string& dataDir, std::vector<std::string>* left);

// What `dataDir` holds besides the lock, for the message that refuses it; empty when nothing.
std::string dataDirContents(const std::string& dataDir);

// Writes the files into `dataDir`, which must hold nothing but the lock; empty on success,
// otherwise why (and nothing that was written stays).
std::string placeStartFiles(const std::string& dataDir, const std::vector<StartFile>& files);
