#include "engine/core/text_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace si {

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = fmt::format("{}: {}", file.string(), why);
        return std::nullopt;
    };
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; it is refused just below.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("cannot read the file");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot read the file");
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_size > kMaxTextFileBytes)
        return fail(
            fmt::format("{} bytes, more than the {} a content file may have", st.st_size, kMaxTextFileBytes));
    std::string text;
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read the file");
        if (n == 0) break;  // shorter than it was a moment ago: take what is there
        got += size_t(n);
    }
    text.resize(got);
    return text;
}

}  // namespace si
