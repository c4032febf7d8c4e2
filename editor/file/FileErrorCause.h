#pragma once
// Why a bank file could not be read or written, in words for the user. The
// cause follows the loader's or saver's own message in brackets, so that the
// message itself stays the first thing of the text and keeps its meaning for
// whoever matches it.
#include <QString>

namespace FileErrorCause {

// Causes that no system error code carries.
inline constexpr const char* NoFileName = "No file name was given.";
inline constexpr const char* NoSuchFile = "No such file.";
inline constexpr const char* NoSuchFolder = "The folder does not exist.";
inline constexpr const char* IsFolder = "It is a folder.";
inline constexpr const char* NotRegularFile = "It is not a regular file.";
inline constexpr const char* TooLargeForBank = "It is too large to be a bank file.";

// The cause named by a system error code (errno), e.g. ENOSPC gives "No space
// left on the device."; codes without a text of ours give the system's text.
QString ofErrorCode(int code);

// message + " (" + cause + ")"; the message alone when the cause is empty.
QString withCause(const char* message, const QString& cause);

// The cause of a path that cannot be found (stat() failed with code):
// tells a missing file from a missing folder and from a path the user may
// not look into.
QString ofMissingPath(const QString& path, int code);

} // namespace FileErrorCause
