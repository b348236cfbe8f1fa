// Runs a plain gst-launch-1.0 pipeline on the screen the desktop shares
// through its ScreenCast portal: gst-launch cannot ask the portal itself, so
// this program opens the session (as the recorder does, with the pointer
// drawn in), starts the pipeline with the session's PipeWire connection
// inherited, and ends it after SECONDS of running.
//
//   plain_cast SECONDS gst-launch-1.0 [ARGS...]
//
// In ARGS, {fd} stands for the PipeWire connection's descriptor and {node}
// for the stream's node (pipewiresrc fd={fd} path={node}). The pipeline's
// output goes on to this program's standard output. Its SECONDS start when
// gst-launch says it set the pipeline to PLAYING; then it gets SIGINT (with
// -e it ends the stream, so the file is finished) and up to 30 s to end. The
// session stays open until it has.
//
// Prints one line last: "recorded=<s> status=<gst-launch's exit code>": the
// seconds between PLAYING and SIGINT.

#include "platform/capture/screencastsession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kPlaying[] = "Setting pipeline to PLAYING";
constexpr int kEndMs = 30000;

std::string replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// Waits for the child to end, up to `ms`; its wait status, or -1.
int waitFor(pid_t child, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (clock.elapsed() > ms)
            return -1;
        poll(nullptr, 0, 20);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plain_cast SECONDS gst-launch-1.0 [ARGS...]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    if (seconds <= 0) {
        std::fprintf(stderr, "plain_cast: SECONDS must be more than 0\n");
        return 2;
    }

    platform::capture::ScreenCastRequest request;
    request.pointer = true;
    platform::capture::ScreenCastSession::Opened opened =
        platform::capture::ScreenCastSession::open(request);
    if (!opened.session) {
        std::fprintf(stderr, "plain_cast: the portal shares no screen: %s %s\n",
                     qPrintable(platform::capture::screenCastFailureName(opened.failure)),
                     qPrintable(opened.detail));
        return 1;
    }
    const platform::capture::ScreenCastSession& session = *opened.session;
    const int fd = session.pipeWireFd();

    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        a = replaced(a, "{fd}", std::to_string(fd));
        a = replaced(a, "{node}", std::to_string(session.node()));
        args.push_back(a);
    }
    std::vector<char*> childArgv;
    for (std::string& a : args)
        childArgv.push_back(a.data());
    childArgv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::perror("plain_cast: pipe");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("plain_cast: fork");
        return 1;
    }
    if (child == 0) {
        // The PipeWire connection is the one descriptor the pipeline inherits
        // on purpose; standard output goes to the pipe read below.
        const int flags = fcntl(fd, F_GETFD);
        if (flags < 0 || fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0 ||
            dup2(out[1], STDOUT_FILENO) < 0)
            _exit(127);
        execvp(childArgv[0], childArgv.data());
        std::fprintf(stderr, "plain_cast: cannot start %s: %s\n", childArgv[0],
                     std::strerror(errno));
        _exit(127);
    }
    close(out[1]);

    // Passes the pipeline's output on; from its PLAYING, SECONDS run.
    QByteArray seen;
    QElapsedTimer playing;
    bool open = true;
    while (open) {
        int timeout = -1;
        if (playing.isValid()) {
            timeout = int(seconds * 1000 - double(playing.elapsed()));
            if (timeout <= 0)
                break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            open = false;
            break;
        }
        std::fwrite(buffer, 1, std::size_t(n), stdout);
        std::fflush(stdout);
        if (!playing.isValid()) {
            seen.append(buffer, n);
            if (seen.contains(kPlaying))
                playing.start();
        }
    }
    const double recorded = playing.isValid() ? double(playing.elapsed()) / 1000.0 : 0.0;
    if (!open) {
        // The pipeline ended (or never ran) before its time was up.
        const int status = waitFor(child, kEndMs);
        std::fprintf(stderr, "plain_cast: the pipeline ended after %.2f s of its %.2f\n", recorded,
                     seconds);
        std::printf("recorded=%.2f status=%d\n", recorded,
                    status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    kill(child, SIGINT);
    // The rest of its output, until it closes its end or its time is up.
    QElapsedTimer ending;
    ending.start();
    while (ending.elapsed() < kEndMs) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, int(kEndMs - ending.elapsed())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        std::fwrite(buffer, 1, std::size_t(n), stdout);
    }
    close(out[0]);
    int status = waitFor(child, kEndMs);
    if (status < 0) {
        std::fprintf(stderr, "plain_cast: the pipeline did not end; killed\n");
        kill(child, SIGKILL);
        waitFor(child, kEndMs);
        std::printf("recorded=%.2f status=-1\n", recorded);
        return 1;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("recorded=%.2f status=%d\n", recorded, code);
    return code == 0 ? 0 : 1;
}
