/*
 * Finds the include closures of many sources by writing a compilation database, running the
 * scanner once over it and parsing the make rules it prints. scanClosures leads that path:
 * jsonString writes the entries, runProgram starts the scanner and collects its output, and
 * readRules turns that into one list per source. Small helpers beside it read text and flag files
 * and write a depfile. Failure comes back as false or as an empty result.
 */
#include "ScanDeps.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

// POSIX leaves this declaration to the program; passing it to posix_spawn gives the child the
// caller's environment.
extern char **environ;

namespace fs = std::filesystem;

namespace zv::includes {

namespace {

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The dependencies of each rule of a make-style dependency text, the main file first.
std::vector<std::vector<std::string>> readRules(const std::string &text)
{
    std::vector<std::vector<std::string>> rules;
    // Points at the last element of rules and is set again after each emplace_back, because growth
    // may move the elements. While it is null, words before the first target are dropped.
    std::vector<std::string> *rule = nullptr;
    std::string word;
    bool target = true;
    const auto endWord = [&] {
        if (word.empty())
            return;
        // Only a word at the head of a rule can be a target; a later word ending in a colon is a
        // dependency. The target's own name is not kept.
        if (target && word.back() == ':') {
            rules.emplace_back();
            rule = &rules.back();
            target = false;
        } else if (rule && !target) {
            rule->push_back(normalPath(word));
        }
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Stepping over the line break keeps target unchanged, so the next line goes on with the
        // same rule.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            endWord();
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == ' ') {
            word += ' ';
            ++i;
        } else if (c == '\n') {
            endWord();
            target = true;
        } else if (c == ' ' || c == '\t') {
            endWord();
        } else {
            word += c;
        }
    }
    // Stores the last word when the text ends without a line break.
    endWord();
    return rules;
}

} // namespace

std::string normalPath(const std::string &path)
{
    // Works on the text alone and asks no file system: a/./b/../c.h gives a/c.h, and links are not
    // resolved.
    return fs::path(path).lexically_normal().string();
}

bool readTextFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool readFlagFiles(const std::vector<std::string> &files, const char *program, std::vector<std::string> &flags)
{
    for (const std::string &file : files) {
        std::ifstream in(file);
        if (!in) {
            std::cerr << program << ": cannot read " << file << '\n';
            return false;
        }
        // A line is one argument as it stands, blanks included; nothing splits it.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty())
                flags.push_back(line);
        }
    }
    return true;
}

bool runProgram(const std::vector<std::string> &arguments, std::string *output)
{
    int pipeEnds[2] = {-1, -1};
    if (output && pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    // The pointers lead into arguments, which outlives the call; posix_spawn needs the null
    // pointer at the end.
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so arguments[0] has to be a path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading, or read would never see the end of the
    // output.
    if (output)
        close(pipeEnds[1]);
    if (spawned != 0) {
        if (output)
            close(pipeEnds[0]);
        return false;
    }
    // Reading comes before waiting: a child that filled the pipe would otherwise block while the
    // caller waited for its exit.
    if (output) {
        char buffer[65536];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            output->append(buffer, std::size_t(n));
        close(pipeEnds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::vector<std::string>> scanClosures(const std::string &scanner, const std::string &compiler,
                                                   const std::vector<const std::vector<std::string> *> &flags,
                                                   const std::vector<std::string> &sources,
                                                   const std::string &directory, const std::string &database,
                                                   const char *program)
{
    {
        // The inner block closes the stream, so the whole file is on disk before the scanner opens
        // it.
        std::ofstream out(database);
        out << "[\n";
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::string &source = sources[i];
            out << "{\"directory\": " << jsonString(directory) << ", \"file\": " << jsonString(source)
                << ", \"arguments\": [" << jsonString(compiler);
            for (const std::string &flag : *flags[i])
                out << ", " << jsonString(flag);
            out << ", \"-c\", " << jsonString(source) << "]}" << (i + 1 < sources.size() ? ",\n" : "\n");
        }
        out << "]\n";
        if (!out) {
            std::cerr << program << ": cannot write " << database << '\n';
            return {};
        }
    }
    std::string scanned;
    if (!runProgram({scanner, "-compilation-database=" + database, "-j", "1", "-format=make"}, &scanned)) {
        std::cerr << program << ": the dependency scan failed (see above)\n";
        return {};
    }
    std::vector<std::vector<std::string>> rules = readRules(scanned);
    // The lists are matched to the sources by position, so a missing rule would make the result
    // unusable.
    if (rules.size() != sources.size()) {
        std::cerr << program << ": the scan gave " << rules.size() << " of " << sources.size() << " sources\n";
        return {};
    }
    return rules;
}

bool writeDepfile(const std::string &path, const std::string &target, const std::vector<std::string> &files)
{
    std::ofstream depfile(path);
    depfile << target << ':';
    for (std::string file : files) {
        // Steps over the backslash and the blank: in "a b.h" the blank is at 1, moves to 2, and
        // the search goes on at 3. A smaller step would find the same blank again.
        for (std::size_t at = 0; (at = file.find(' ', at)) != std::string::npos; at += 2)
            file.insert(at, "\\");
        depfile << " \\\n  " << file;
    }
    depfile << '\n';
    return bool(depfile);
}

} // namespace zv::includes
