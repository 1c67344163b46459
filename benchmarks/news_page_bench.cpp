// What the news page costs the launcher: the page read and written again as
// plain markup, then read by the text browser's document and laid out at the
// news window's width. Hostile shapes of markup at several sizes, and pages
// past the budget that are shown as text, each beside a plain page of
// paragraphs of the same size; every case in a process of
// its own, so its peak memory is its own. The goal: no shape costs more than
// 3 times the plain page of its size, in time or in memory (times below 20 ms
// and memory below 8 MB count as 20 ms and 8 MB).
//
// Usage: news_page_bench [largest-size-in-bytes [seconds-per-case]]
// (defaults 2 MiB and 60 s; a case past its time or 4 GiB of address space
// is reported as such).
#include "launcher/news_page.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A page of about `bytes` bytes.
using Shape = std::function<std::string(std::size_t bytes)>;

std::string Repeat(std::size_t bytes, const std::function<std::string(std::size_t)>& piece)
{
    std::string page;
    for (std::size_t i = 0; page.size() < bytes; ++i)
        page += piece(i);
    return page;
}

// The first half of the bytes from one piece, the rest from the other.
std::string Halves(std::size_t bytes, const std::function<std::string(std::size_t)>& first,
    const std::function<std::string(std::size_t)>& second)
{
    std::string page = Repeat(bytes / 2, first);
    page += Repeat(bytes - std::min(bytes, page.size()), second);
    return page;
}

std::string Number(std::size_t i)
{
    return std::to_string(i);
}

// Elements nested one deeper than the news window reads, so that the page
// is shown as text, then `piece` repeated.
std::string AfterTooDeep(std::size_t bytes, const std::string& piece)
{
    std::string page;
    for (int i = 0; i < 129; ++i)
        page += "<div>";
    return page + Repeat(bytes - std::min(bytes, page.size()), [&piece](std::size_t) { return piece; });
}

struct NamedShape {
    const char* name;
    Shape make;
};

const std::vector<NamedShape>& Shapes()
{
    static const std::vector<NamedShape> shapes = {
        { "plain paragraphs",
            [](std::size_t bytes) {
                return Repeat(bytes, [](std::size_t i) {
                    std::string line = "<p>Paragraph " + Number(100000 + i) + ": the week's news in plain words";
                    line.resize(46, '.');
                    return line + "</p>\n";
                });
            } },
        { "open formatting x blocks",
            [](std::size_t bytes) {
                return "<p>"
                    + Halves(
                        bytes, [](std::size_t i) { return "<b id=" + Number(i) + ">"; },
                        [](std::size_t) { return "<div>x</div>"; });
            } },
        { "formatting left in blocks x blocks",
            [](std::size_t bytes) {
                return Halves(
                    bytes, [](std::size_t i) { return "<div><b id=" + Number(i) + "></div>"; },
                    [](std::size_t) { return "<p>x</p>"; });
            } },
        // Within the depth the scan allows, so the parser itself meets them.
        { "120 open formatting x blocks",
            [](std::size_t bytes) {
                std::string page = "<p>";
                for (std::size_t i = 0; i < 120; ++i)
                    page += "<b id=" + Number(i) + ">";
                return page + Repeat(bytes - std::min(bytes, page.size()), [](std::size_t) { return "<div>x</div>"; });
            } },
        // Behind an <svg> the scan sees foreign markup where the parser,
        // at the first <div>, is back in HTML: the parser's own budget
        // stops it.
        { "100 open formatting behind <svg> x blocks",
            [](std::size_t bytes) {
                std::string page = "<p>";
                for (std::size_t i = 0; i < 100; ++i)
                    page += "<b id=" + Number(i) + ">";
                page += "<svg>";
                return page + Repeat(bytes - std::min(bytes, page.size()), [](std::size_t) { return "<div>x</div>"; });
            } },
        { "100 formatting left in blocks x blocks",
            [](std::size_t bytes) {
                std::string page;
                for (std::size_t i = 0; i < 100; ++i)
                    page += "<div><b id=" + Number(i) + "></div>";
                // Blocks of text as long as a plain page's, so that their
                // count stays within the budget and the parser meets them.
                return page + Repeat(bytes - std::min(bytes, page.size()), [](std::size_t) {
                    return "<p>" + std::string(33, 'x') + "</p>";
                });
            } },
        { "120 deep, repeated",
            [](std::size_t bytes) {
                const std::string nest = Repeat(120 * 6, [](std::size_t) { return "<span>"; }) + "x"
                    + Repeat(120 * 7, [](std::size_t) { return "</span>"; });
                return Repeat(bytes, [&nest](std::size_t) { return nest; });
            } },
        { "120 deep, then stray end tags",
            [](std::size_t bytes) {
                std::string page = Repeat(120 * 6, [](std::size_t) { return "<span>"; });
                return page + Repeat(bytes - std::min(bytes, page.size()), [](std::size_t) { return "</p>"; });
            } },
        { "deep nesting", [](std::size_t bytes) { return Repeat(bytes, [](std::size_t) { return "<span>"; }); } },
        { "deep nesting, then stray end tags",
            [](std::size_t bytes) {
                std::string page = Repeat(bytes / 4, [](std::size_t) { return "<span>"; });
                return page + Repeat(bytes - page.size(), [](std::size_t) { return "</x>"; });
            } },
        { "attributes of one tag",
            [](std::size_t bytes) {
                return "<p" + Repeat(bytes, [](std::size_t i) { return " a" + Number(i); }) + ">x</p>";
            } },
        { "many attributes per tag",
            [](std::size_t bytes) {
                return Repeat(bytes, [](std::size_t) {
                    std::string tag = "<p";
                    for (char c = 'a'; c <= 'z'; ++c)
                        tag += std::string(" ") + c + "=1";
                    return tag + ">x</p>";
                });
            } },
        { "many elements", [](std::size_t bytes) { return Repeat(bytes, [](std::size_t) { return "<i>x</i>"; }); } },
        { "unclosed paragraphs", [](std::size_t bytes) { return Repeat(bytes, [](std::size_t) { return "<p>x"; }); } },
        // Unicode's paragraph separator, each a block of the text browser's
        // if it were kept.
        { "paragraph separators",
            [](std::size_t bytes) { return "<p>" + Repeat(bytes, [](std::size_t) { return "x\xE2\x80\xA9"; }); } },
        // Pages past the budget, shown as text (their first 64 KiB): one
        // element too deep, then text of every line length a page may hold.
        { "as text: short lines", [](std::size_t bytes) { return AfterTooDeep(bytes, "x\n"); } },
        { "as text: line ends alone", [](std::size_t bytes) { return AfterTooDeep(bytes, "\n"); } },
        { "as text: blanks and line ends", [](std::size_t bytes) { return AfterTooDeep(bytes, " \r\n"); } },
        { "as text: one long word", [](std::size_t bytes) { return AfterTooDeep(bytes, "x"); } },
        { "as text: lines of markup",
            [](std::size_t bytes) {
                return AfterTooDeep(bytes, "<p>Paragraph 100000: the week's news in plain words</p>\n");
            } },
    };
    return shapes;
}

struct Figures {
    double rewriteMs = 0;
    double readMs = 0;
    double layoutMs = 0;
    long peakKb = 0; // the whole process: Qt, the page and the work
    long workKb = 0; // the peak above what the process held before the work
    std::size_t markupBytes = 0;

    double TotalMs() const { return rewriteMs + readMs + layoutMs; }
};

double Mb(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return 0;
}

// The page rewritten, read and laid out at the news window's width.
Figures Measure(const std::string& page)
{
    Figures figures;
    const long before = StatusKb("VmRSS");
    auto start = Clock::now();
    const std::string rewritten = launcher::PageForTextBrowser(page);
    figures.rewriteMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.markupBytes = rewritten.size();
    const QString markup = QString::fromStdString(rewritten);
    QTextDocument document;
    document.setTextWidth(400);
    start = Clock::now();
    document.setHtml(markup);
    figures.readMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    document.size();
    figures.layoutMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.peakKb = StatusKb("VmHWM");
    figures.workKb = figures.peakKb - before;
    return figures;
}

// Runs one case in a child process under the caps; false with the reason
// when the child did not finish.
bool RunCase(const std::string& page, int seconds, Figures& figures, std::string& failure)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        failure = "no pipe";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves far more than any cap.
        const rlimit addressSpace { 4UL << 30, 4UL << 30 };
        ::setrlimit(RLIMIT_AS, &addressSpace);
#endif
        ::alarm(static_cast<unsigned>(seconds));
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "news_page_bench";
        char* argv[] = { name, nullptr };
        QGuiApplication app(argc, argv);
        // A first round warms the fonts up; a fast case is measured three
        // times and the fastest kept.
        Figures best = Measure(page);
        for (int round = 0; round < 2 && best.TotalMs() < 500; ++round) {
            const Figures again = Measure(page);
            if (again.TotalMs() < best.TotalMs())
                best = Figures { again.rewriteMs, again.readMs, again.layoutMs, best.peakKb, best.workKb,
                    again.markupBytes };
        }
        best.peakKb = StatusKb("VmHWM");
        const ssize_t written = ::write(pipeEnds[1], &best, sizeof best);
        ::_exit(written == sizeof best ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    const ssize_t got = ::read(pipeEnds[0], &figures, sizeof figures);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got == sizeof figures && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        failure = "over " + std::to_string(seconds) + " s";
    else if (WIFSIGNALED(status))
        failure = std::string("ended by ") + ::strsignal(WTERMSIG(status)) + " (4 GiB address space cap)";
    else
        failure = "ended with " + std::to_string(WEXITSTATUS(status)) + " (4 GiB address space cap)";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::size_t largest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2UL << 20;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    std::vector<std::size_t> sizes;
    for (const std::size_t size : { 16UL << 10, 128UL << 10, 1UL << 20, 2UL << 20 })
        if (size <= largest)
            sizes.push_back(size);

    std::printf("news page: rewrite + setHtml + layout at 400 px; peak = the process's peak resident memory\n");
    std::printf("%-42s %8s %10s %9s %9s %9s %9s %9s %11s  %s\n", "shape", "KiB", "rewrite", "setHtml", "layout",
        "total ms", "peak MB", "work MB", "markup KiB", "x plain (time, work memory)");
    {
        Figures empty;
        std::string failure;
        if (RunCase(std::string(), seconds, empty, failure))
            std::printf("%-42s %8d %10.1f %9.1f %9.1f %9.1f %9.1f %9.1f %11zu\n", "empty page", 0, empty.rewriteMs,
                empty.readMs, empty.layoutMs, empty.TotalMs(), Mb(empty.peakKb), Mb(empty.workKb),
                empty.markupBytes / 1024);
    }
    bool met = true;
    for (const std::size_t size : sizes) {
        Figures plain;
        for (const NamedShape& shape : Shapes()) {
            const std::string page = shape.make(size);
            Figures figures;
            std::string failure;
            if (!RunCase(page, seconds, figures, failure)) {
                std::printf("%-42s %8zu  %s\n", shape.name, page.size() / 1024, failure.c_str());
                met = false;
                continue;
            }
            if (&shape == &Shapes().front())
                plain = figures;
            // Compared above a floor of 20 ms and 8 MB: below them nobody
            // sees a difference, and a tiny page's noise is no ratio.
            const double timeRatio = std::max(figures.TotalMs(), 20.0) / std::max(plain.TotalMs(), 20.0);
            const double memoryRatio = static_cast<double>(std::max(figures.workKb, 8192L))
                / static_cast<double>(std::max(plain.workKb, 8192L));
            const bool caseMet = timeRatio <= 3 && memoryRatio <= 3 && figures.peakKb <= 150 * 1024;
            met = met && caseMet;
            std::printf("%-42s %8zu %10.1f %9.1f %9.1f %9.1f %9.1f %9.1f %11zu  %4.1f %4.1f %s\n", shape.name,
                page.size() / 1024, figures.rewriteMs, figures.readMs, figures.layoutMs, figures.TotalMs(),
                Mb(figures.peakKb), Mb(figures.workKb), figures.markupBytes / 1024, timeRatio, memoryRatio,
                caseMet ? "" : "MISSED");
        }
    }
    std::printf("goal (each shape <= 3 x the plain page of its size above 20 ms and 8 MB, peak <= 150 MB): %s\n",
        met ? "met" : "MISSED");
    return 0;
}
