// Checks that each source of some targets reaches, through its own includes, the header of
// every Qt and standard name it and the project headers it includes use. Precompiled headers
// and the batches of a unity build give a file what an earlier include supplied; a file that
// relies on that compiles here and fails where they are off (GCC, -DZV_PRECOMPILED_HEADERS=OFF,
// -DZV_UNITY_BUILD=OFF) or batched otherwise. The include closure of each source comes from
// one run of clang-scan-deps over all the sources, each with its target's flags and no
// precompiled header: the preprocessor's dependency scan, far cheaper than a compile.
//
//   zvIncludeScan --scanner CLANG-SCAN-DEPS --compiler CLANG++ --flags FILE... --project DIR
//                 --build DIR --names FILE --stamp FILE
//                 [--target FILE] [--moc 0|1] SOURCE... [--target FILE [--moc 0|1] SOURCE...]...
//
// Each --flags file holds compiler arguments, one a line, for every source; each --target
// starts the sources of another target, with the arguments of its own FILE added. --moc 0:
// that target runs no moc, so none of its sources (nor the header of the same name) may
// declare a meta-object. --names lists the standard headers with the std:: names each
// declares. On success the stamp is touched; the dependency file STAMP.d lists every project
// file read, so the build runs the check again when one changes.

#include "IncludeUse.h"
#include "ScanDeps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using namespace zv::includes;

namespace {

// The sources of one target, with the flags only it compiles with.
struct Unit
{
    std::vector<std::string> flagFiles;
    bool noMoc = false; // the target was configured without moc
    std::vector<std::string> sources;
};

struct Options
{
    std::string scanner;
    std::string compiler;
    std::vector<std::string> flagFiles; // every unit's
    std::string project;
    std::string build;
    std::string names;
    std::string stamp;
    std::vector<Unit> units;
};

// A file's text as the checks read it, once.
struct FileFacts
{
    bool read = false;
    std::string code;
    std::set<std::string> forward;
    bool hasUses = false;
    std::map<std::string, NameUse> uses;
    std::map<std::string, int> standard;
    bool hasMembers = false;
    std::map<std::string, std::string> members;
};

class Checker
{
public:
    explicit Checker(Options options) : m_options(std::move(options)) {}

    int run();

private:
    void readQtNames(const std::vector<std::string> &flags);
    bool readStandardNames();
    FileFacts &facts(const std::string &path);
    bool isProjectFile(const std::string &path) const;
    void check(const std::vector<std::string> &closure);
    void checkNoMetaObjects(const std::string &source);
    void report(const std::string &source, const std::string &file, int line, const std::string &name,
                const std::string &include);

    Options m_options;
    std::unordered_map<std::string, std::string> m_qtHeaders; // QPushButton -> .../qpushbutton.h
    std::unordered_map<std::string, std::vector<std::string>> m_standardHeaders; // function -> functional
    std::unordered_map<std::string, FileFacts> m_files;
    std::set<std::string> m_projectFiles;
    std::set<std::pair<std::string, std::string>> m_reported;
    int m_findings = 0;
};

// Qt's include folders hold a forwarding header for each class ("QPushButton", including
// "qpushbutton.h"): the class's name and its real header.
void Checker::readQtNames(const std::vector<std::string> &flags)
{
    std::set<std::string> folders;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == "-isystem" && i + 1 < flags.size())
            folders.insert(normalPath(flags[i + 1]));
        else if (flags[i].rfind("-I", 0) == 0 && flags[i].size() > 2)
            folders.insert(normalPath(flags[i].substr(2)));
    }
    for (const std::string &folder : folders) {
        // The project's own folders and the build's generated ones hold no Qt headers.
        if (folder == m_options.project || folder.rfind(m_options.project + "/", 0) == 0
            || folder.rfind(m_options.build + "/", 0) == 0)
            continue;
        std::error_code error;
        std::vector<fs::path> entries;
        for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        for (const fs::path &entry : entries) {
            const std::string name = entry.filename().string();
            if (name.size() < 2 || name[0] != 'Q' || !std::isupper(static_cast<unsigned char>(name[1]))
                || name.find('.') != std::string::npos || m_qtHeaders.count(name) || !fs::is_regular_file(entry, error))
                continue;
            std::string text;
            if (!readTextFile(entry.string(), text) || text.size() > 4096)
                continue;
            const std::string header = forwardedHeader(text);
            if (!header.empty())
                m_qtHeaders.emplace(name, normalPath((entry.parent_path() / header).string()));
        }
    }
}

bool Checker::readStandardNames()
{
    std::ifstream in(m_options.names);
    if (!in) {
        std::cerr << "zvIncludeScan: cannot read " << m_options.names << '\n';
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        const std::string header = line.substr(0, colon);
        std::istringstream names(line.substr(colon + 1));
        for (std::string name; names >> name;)
            m_standardHeaders[name].push_back(header);
    }
    return true;
}

bool Checker::isProjectFile(const std::string &path) const
{
    return path.rfind(m_options.project + "/", 0) == 0 && path.rfind(m_options.build + "/", 0) != 0;
}

FileFacts &Checker::facts(const std::string &path)
{
    FileFacts &f = m_files[path];
    if (!f.read) {
        f.read = true;
        std::string text;
        readTextFile(path, text);
        f.code = codeOnly(text);
        f.forward = forwardDeclared(f.code);
    }
    return f;
}

void Checker::report(const std::string &source, const std::string &file, int line, const std::string &name,
                     const std::string &include)
{
    if (!m_reported.emplace(file, name).second)
        return;
    ++m_findings;
    std::cerr << file << ':' << line << ": " << name << " is used here, but the includes of " << source
              << " do not reach its header: include " << include
              << " (precompiled headers or a unity batch hide this; the file fails without them)\n";
}

void Checker::check(const std::vector<std::string> &closure)
{
    const std::string &source = closure.front();
    const std::unordered_set<std::string> reached(closure.begin(), closure.end());
    std::set<std::string> standardReached;
    std::vector<std::string> project;
    for (const std::string &path : closure) {
        if (isProjectFile(path)) {
            project.push_back(path);
            m_projectFiles.insert(path);
        } else {
            standardReached.insert(fs::path(path).filename().string());
        }
    }
    // Declared ahead somewhere on the way: enough for a pointer or a reference.
    std::unique_ptr<std::unordered_set<std::string>> declared;
    const auto isDeclared = [&](const std::string &name) {
        if (!declared) {
            declared = std::make_unique<std::unordered_set<std::string>>();
            for (const std::string &path : closure) {
                const FileFacts &f = facts(path);
                declared->insert(f.forward.begin(), f.forward.end());
            }
        }
        return declared->count(name) > 0;
    };
    const auto isQtName = [this](std::string_view name) { return m_qtHeaders.count(std::string(name)) > 0; };
    const auto qtInclude = [](const std::string &name) { return "<" + name + ">"; };

    // The pointer members the headers on the way declare; a name two of them give different
    // types is left out.
    std::map<std::string, std::string> members;
    std::set<std::string> ambiguous;
    for (const std::string &path : project) {
        if (fs::path(path).extension() != ".h")
            continue;
        FileFacts &f = facts(path);
        if (!f.hasMembers) {
            f.members = pointerMembers(f.code, isQtName);
            f.hasMembers = true;
        }
        for (const auto &[name, type] : f.members) {
            const auto [it, added] = members.emplace(name, type);
            if (!added && it->second != type)
                ambiguous.insert(name);
        }
    }
    for (const std::string &name : ambiguous)
        members.erase(name);

    for (const std::string &path : project) {
        FileFacts &f = facts(path);
        const bool isHeader = fs::path(path).extension() == ".h";
        if (!f.hasUses) {
            f.uses = typeUses(f.code, isHeader, isQtName);
            f.standard = standardUses(f.code);
            f.hasUses = true;
        }
        for (const auto &[name, use] : f.uses) {
            if (reached.count(m_qtHeaders.at(name)) || (!use.complete && isDeclared(name)))
                continue;
            report(source, path, use.line, name, qtInclude(name));
        }
        for (const auto &[name, line] : f.standard) {
            const auto headers = m_standardHeaders.find(name);
            if (headers == m_standardHeaders.end())
                continue;
            bool found = false;
            for (const std::string &header : headers->second)
                found = found || standardReached.count(header);
            if (!found)
                report(source, path, line, "std::" + name, "<" + headers->second.front() + ">");
        }
        if (path == source) {
            // A variable of the source's own is no header's member of the same name.
            for (const std::string &name : declaredVariables(f.code))
                members.erase(name);
            for (const auto &[type, line] : reachedMembers(f.code, members)) {
                if (!reached.count(m_qtHeaders.at(type)))
                    report(source, path, line, type, qtInclude(type));
            }
        }
    }
}

// A target configured without moc (none of its files declared a meta-object then) whose source,
// or the header of the same name, now declares one: its moc output is missing.
void Checker::checkNoMetaObjects(const std::string &source)
{
    const std::string base = source.substr(0, source.size() - fs::path(source).extension().string().size());
    for (const std::string &path : {source, base + ".h", base + "_p.h"}) {
        std::error_code error;
        if (path != source && !fs::exists(path, error))
            continue;
        const std::string &code = facts(path).code;
        for (const char *macro : {"Q_OBJECT", "Q_GADGET", "Q_NAMESPACE"}) {
            const std::size_t at = code.find(macro);
            if (at == std::string::npos)
                continue;
            ++m_findings;
            const int line = 1 + int(std::count(code.begin(), code.begin() + std::ptrdiff_t(at), '\n'));
            std::cerr << path << ':' << line << ": " << macro << " is declared here, but the target of " << source
                      << " was configured when none of its files declared a meta-object, so it runs no moc: "
                      << "run cmake again\n";
            break;
        }
    }
}

int Checker::run()
{
    std::vector<std::string> common;
    if (!readFlagFiles(m_options.flagFiles, "zvIncludeScan", common) || !readStandardNames())
        return 2;
    // Each unit's flags: the common ones, then its own.
    std::vector<std::vector<std::string>> unitFlags;
    std::vector<std::string> allFlags = common;
    for (const Unit &unit : m_options.units) {
        std::vector<std::string> flags = common;
        if (!readFlagFiles(unit.flagFiles, "zvIncludeScan", flags))
            return 2;
        allFlags.insert(allFlags.end(), flags.begin() + std::ptrdiff_t(common.size()), flags.end());
        unitFlags.push_back(std::move(flags));
    }
    readQtNames(allFlags);

    std::vector<std::string> sources;
    std::vector<const std::vector<std::string> *> sourceFlags;
    for (std::size_t u = 0; u < m_options.units.size(); ++u) {
        for (const std::string &source : m_options.units[u].sources) {
            sources.push_back(source);
            sourceFlags.push_back(&unitFlags[u]);
        }
    }
    const std::vector<std::vector<std::string>> rules = scanClosures(
        m_options.scanner, m_options.compiler, sourceFlags, sources, m_options.build, m_options.stamp + ".json",
        "zvIncludeScan");
    if (rules.empty())
        return 1;
    for (const std::vector<std::string> &closure : rules) {
        if (!closure.empty())
            check(closure);
    }
    for (const Unit &unit : m_options.units) {
        if (unit.noMoc) {
            for (const std::string &source : unit.sources)
                checkNoMetaObjects(source);
        }
    }

    writeDepfile(m_options.stamp + ".d", m_options.stamp,
                 std::vector<std::string>(m_projectFiles.begin(), m_projectFiles.end()));
    if (m_findings > 0)
        return 1;
    std::ofstream(m_options.stamp).put('\n');
    return 0;
}

bool parse(int argc, char **argv, Options &options)
{
    const std::map<std::string, std::string *> single{{"--scanner", &options.scanner}, {"--compiler", &options.compiler},
                                                      {"--project", &options.project}, {"--build", &options.build},
                                                      {"--names", &options.names},     {"--stamp", &options.stamp}};
    const auto unit = [&options]() -> Unit & {
        if (options.units.empty())
            options.units.emplace_back();
        return options.units.back();
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const auto it = single.find(arg); it != single.end() && i + 1 < argc) {
            *it->second = argv[++i];
        } else if (arg == "--flags" && i + 1 < argc) {
            options.flagFiles.push_back(argv[++i]);
        } else if (arg == "--target" && i + 1 < argc) {
            options.units.emplace_back().flagFiles.push_back(argv[++i]);
        } else if (arg == "--moc" && i + 1 < argc) {
            unit().noMoc = std::string(argv[++i]) == "0";
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            unit().sources.push_back(normalPath(arg));
        }
    }
    options.project = normalPath(options.project);
    options.build = normalPath(options.build);
    bool anySource = false;
    for (const Unit &u : options.units)
        anySource = anySource || !u.sources.empty();
    return !options.scanner.empty() && !options.compiler.empty() && !options.project.empty() && !options.build.empty()
           && !options.names.empty() && !options.stamp.empty() && anySource;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: zvIncludeScan --scanner PATH --compiler PATH --flags FILE... --project DIR --build DIR "
                     "--names FILE --stamp FILE [--target FILE] [--moc 0|1] SOURCE...\n";
        return 2;
    }
    return Checker(std::move(options)).run();
}
