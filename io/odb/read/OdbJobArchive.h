#pragma once
// Whether a path is an ODB++ job (a folder, or a zip or tar archive of one), and an archive
// turned into a job folder of this session.
#include <string>

// A folder holding a folder "matrix" (any case), or a zip or tar archive with a file
// matrix/matrix at its top or in a folder. Nothing is unpacked or written.
bool IsODBArchive(const std::string& path);
// The job folder: the folder itself, or a new folder of the session into which the archive was
// unpacked (the job at its top, else its first subfolder); empty on failure, with the reason
// in the log and nothing left behind.
// unpacked, when given, receives the folder made (empty for a folder given as it is): what the
// caller removes once the job has been read.
std::string ResolveODBJobFolder(const std::string& path, std::string* unpacked = nullptr);
// The path a design read from the job is named after: an archive's job folder gives the archive
// (the job at its top) or the job folder's name beside the archive; any other path is itself.
std::string OdbJobSourcePath(const std::string& job);
