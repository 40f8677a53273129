// Checks that each header of a folder compiles on its own: each SOURCE includes one header
// twice (so a missing include guard shows too) and nothing else. One clang-scan-deps run gives
// every source's include closure; each source is then compiled, syntax only, over the largest
// of the precompiled TIERS whose header it includes anyway, so nothing the header lacks can
// come from the precompiled part. A source whose stamp (SOURCE.ok) is newer than everything
// it reads is not compiled again.
//
//   zvHeaderScan --scanner CLANG-SCAN-DEPS --compiler CLANG++ --flags FILE --pch-dir DIR
//                --tiers HEADER,HEADER... --build DIR --stamp FILE SOURCE...
//
// The tiers are named largest first; DIR holds NAME.h.pch for each, NAME being the header's
// path with every character that is no letter or digit made "_". On success the stamp is
// touched; the dependency file STAMP.d lists every file read, so the build runs the check
// again when one changes.

#include "ScanDeps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zv::includes;

namespace {

struct Options
{
    std::string scanner;
    std::string compiler;
    std::string flags;
    std::string pchDir;
    std::vector<std::string> tiers;
    std::string build;
    std::string stamp;
    std::vector<std::string> sources;
};

// Modification time in nanoseconds; -1 for a file that is not there.
long long modified(const std::string &path)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string identifier(const std::string &header)
{
    std::string out = header;
    for (char &c : out) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return out;
}

// The header a check source includes, for the messages.
std::string checkedHeader(const std::string &source)
{
    std::string text;
    readTextFile(source, text);
    const std::size_t open = text.find('"');
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? source : text.substr(open + 1, close - open - 1);
}

int run(const Options &options)
{
    std::vector<std::string> flags;
    if (!readFlagFiles({options.flags}, "zvHeaderScan", flags))
        return 2;
    const std::vector<std::vector<std::string>> closures =
        scanClosures(options.scanner, options.compiler,
                     std::vector<const std::vector<std::string> *>(options.sources.size(), &flags), options.sources,
                     options.build, options.stamp + ".json", "zvHeaderScan");
    if (closures.empty())
        return 1;

    // A check older than the flags or a precompiled tier is made again, whatever it read.
    long long inputs = modified(options.flags);
    for (const std::string &tier : options.tiers)
        inputs = std::max(inputs, modified(options.pchDir + "/" + identifier(tier) + ".h.pch"));
    std::set<std::string> read;
    int failed = 0;
    for (std::size_t i = 0; i < options.sources.size(); ++i) {
        const std::string &source = options.sources[i];
        const std::vector<std::string> &closure = closures[i];
        read.insert(closure.begin(), closure.end());
        const std::string done = source + ".ok";
        const long long checked = modified(done);
        bool current = checked > inputs;
        for (std::size_t f = 0; current && f < closure.size(); ++f)
            current = modified(closure[f]) < checked;
        if (current)
            continue;

        std::vector<std::string> arguments{options.compiler, "@" + options.flags};
        for (const std::string &tier : options.tiers) {
            bool included = false;
            for (const std::string &file : closure)
                included = included || endsWith(file, "/" + tier);
            if (included) {
                arguments.insert(arguments.end(), {"-include-pch", options.pchDir + "/" + identifier(tier) + ".h.pch"});
                break;
            }
        }
        arguments.insert(arguments.end(), {"-fsyntax-only", source});
        std::remove(done.c_str());
        if (runProgram(arguments)) {
            std::ofstream(done).put('\n');
        } else {
            std::cerr << checkedHeader(source) << " does not compile on its own: it needs an include it does not have "
                      << "(see above)\n";
            ++failed;
        }
    }
    writeDepfile(options.stamp + ".d", options.stamp, std::vector<std::string>(read.begin(), read.end()));
    if (failed > 0)
        return 1;
    std::ofstream(options.stamp).put('\n');
    return 0;
}

bool parse(int argc, char **argv, Options &options)
{
    std::string tiers;
    const std::map<std::string, std::string *> single{
        {"--scanner", &options.scanner}, {"--compiler", &options.compiler}, {"--flags", &options.flags},
        {"--pch-dir", &options.pchDir},  {"--tiers", &tiers},               {"--build", &options.build},
        {"--stamp", &options.stamp}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const auto it = single.find(arg); it != single.end() && i + 1 < argc)
            *it->second = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return false;
        else
            options.sources.push_back(normalPath(arg));
    }
    std::istringstream list(tiers);
    for (std::string tier; std::getline(list, tier, ',');) {
        if (!tier.empty())
            options.tiers.push_back(tier);
    }
    return !options.scanner.empty() && !options.compiler.empty() && !options.flags.empty() && !options.build.empty()
           && !options.stamp.empty() && !options.sources.empty();
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: zvHeaderScan --scanner PATH --compiler PATH --flags FILE --pch-dir DIR --tiers H,H... "
                     "--build DIR --stamp FILE SOURCE...\n";
        return 2;
    }
    return run(options);
}
