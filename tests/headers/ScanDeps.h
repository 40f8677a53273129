#pragma once

#include <string>
#include <vector>

// Running clang-scan-deps and the compiler for the include and header checks: one scan gives
// the include closure of many files at once, far cheaper than a preprocessor run per file.
namespace zv::includes {

// The path without "." and ".." parts.
std::string normalPath(const std::string &path);

bool readTextFile(const std::string &path, std::string &text);

// The arguments of each --flags file (one a line), in order; false (with a message) when one
// cannot be read.
bool readFlagFiles(const std::vector<std::string> &files, const char *program, std::vector<std::string> &flags);

// Runs the program of arguments[0]; its standard error stays the caller's. Output, when given,
// receives what it printed; otherwise its output stays the caller's too. True when it ran and
// exited with 0.
bool runProgram(const std::vector<std::string> &arguments, std::string *output = nullptr);

// The include closure of each source (the source first), from one clang-scan-deps run with
// the compiler and each source's flags (flags[i] for sources[i]); database is the compilation
// database file written for it. Empty, with a message, when the scan failed or did not give
// every source.
std::vector<std::vector<std::string>> scanClosures(const std::string &scanner, const std::string &compiler,
                                                   const std::vector<const std::vector<std::string> *> &flags,
                                                   const std::vector<std::string> &sources,
                                                   const std::string &directory, const std::string &database,
                                                   const char *program);

// A make-style dependency file: target depends on each of files.
bool writeDepfile(const std::string &path, const std::string &target, const std::vector<std::string> &files);

} // namespace zv::includes
