// Writes its arguments, one a line, then "fd <n>" for each open descriptor, to the file
// named by ZV_LAUNCH_RECORD, and ends; the file appears whole (written, then renamed).

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *target = std::getenv("ZV_LAUNCH_RECORD");
    if (!target)
        return 2;
    std::string out;
    for (int i = 1; i < argc; ++i)
        out += std::string(argv[i]) + "\n";
    if (DIR *fds = opendir("/proc/self/fd")) {
        const int own = dirfd(fds);
        while (const dirent *entry = readdir(fds)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            out += std::string("fd ") + entry->d_name + "\n";
        }
        closedir(fds);
    }
    const std::string partial = std::string(target) + ".part";
    FILE *file = std::fopen(partial.c_str(), "w");
    if (!file)
        return 3;
    std::fputs(out.c_str(), file);
    std::fclose(file);
    return std::rename(partial.c_str(), target) == 0 ? 0 : 4;
}
