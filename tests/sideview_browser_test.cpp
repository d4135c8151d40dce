// The preview page in a real browser: headless Chromium takes a screenshot
// of the page of a model whose boxes and tags lie at known places, and the
// pixels there must be the boxes' and the axes' colours; and the page of
// models with hostile names, as the browser has parsed it, must hold those
// names as text in their places. Chromium is slow to start, so the tests are
// few. Without Chromium they are skipped (CI installs it: .ci/run).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sideview/html_text.h"
#include "sideview/page.h"
#include "sideview/views.h"
#include "tests/page_checks.h"
#include "tests/png_image.h"
#include "tests/running_tool.h"
#include "tests/tool_runner.h"
#include "tests/wait_limit.h"
#include "testsupport/md3_builder.h"

namespace md3test {
namespace {

using md3::Vector3;

// The browser: CHROMIUM when set, else chromium on the PATH.
std::string chromium() {
    const char* setting = std::getenv("CHROMIUM");
    if (setting != nullptr && *setting != '\0') return setting;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        const std::string candidate = folders.substr(from, end - from) + "/chromium";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = end + 1;
    }
    return "";
}

// Starts headless Chromium with a profile of its own, nothing that reaches
// the network, and `arguments`, in a process group of its own (so that all
// of it can be ended): its standard output into `out`, and, when `devTools`
// is a socket, that socket as its DevTools pipe (descriptors 3 and 4).
pid_t startBrowser(const std::string& browser, const TempFolder& profile, const std::vector<std::string>& arguments,
                   int out, int devTools = -1) {
    std::vector<std::string> command = {browser,
                                        "--headless",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile.path()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // The browser reads commands from descriptor 3 and writes to 4.
        const int pipe = devTools >= 0 ? fcntl(devTools, F_DUPFD_CLOEXEC, 10) : -1;
        const int null = fcntl(open("/dev/null", O_RDWR | O_CLOEXEC), F_DUPFD_CLOEXEC, 10);
        if (null < 0 || (devTools >= 0 && (pipe < 0 || dup2(pipe, 3) != 3 || dup2(pipe, 4) != 4))) _exit(126);
        execInFolder(command, profile.path(), out >= 0 ? out : null, null, null);
    }
    if (child > 0) setpgid(child, child);
    return child;
}

// Waits until the browser ends, at most until `deadline`, and then ends
// whatever is left of it. True when it ended by itself, with 0.
bool finishBrowser(pid_t child, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-child, SIGKILL);
    if (ended == 0) waitpid(child, &status, 0);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The page as headless Chromium has parsed it (--dump-dom), in a window of
// `width` by `height` pixels, into `output`. False when the browser fails or
// does not end by itself within the wait's limit (waitLimit).
bool dumpDom(const std::string& browser, const std::string& page, int width, int height, const std::string& output) {
    TempFolder profile;
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    const pid_t child = startBrowser(
        browser, profile,
        {"--dump-dom", "--window-size=" + std::to_string(width) + "," + std::to_string(height), "file://" + page}, out);
    close(out);
    return child > 0 && finishBrowser(child, waitDeadline());
}

// The bytes that base64 text stands for.
std::string fromBase64(const std::string& text) {
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* const digit = c != '\0' ? std::strchr(digits, c) : nullptr;
        if (digit == nullptr) continue;  // padding
        bits = bits << 6 | static_cast<unsigned>(digit - digits);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>(bits >> held & 0xFF);
        }
    }
    return bytes;
}

// The value of the first member `name` of a JSON message: the characters of
// a string (the values read here, ids and base64, hold no escapes) or the
// text of a number.
std::string member(const std::string& message, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    std::size_t from = message.find(key);
    if (from == std::string::npos) return "";
    from += key.size();
    if (message[from] == '"') return message.substr(from + 1, message.find('"', from + 1) - from - 1);
    return message.substr(from, message.find_first_of(",}", from) - from);
}

// A browser started with --remote-debugging-pipe, driven over its DevTools
// protocol: each command and each reply or event is a JSON text that ends in
// a NUL. Every wait ends at the deadline, with an exception.
class DevTools {
public:
    DevTools(int socket, std::chrono::steady_clock::time_point deadline) : socket_(socket), deadline_(deadline) {}

    // Sends the command (to the page's session when given one) and returns
    // its reply.
    std::string call(const std::string& method, const std::string& params, const std::string& session = "") {
        const int id = ++lastId_;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
        message += session.empty() ? std::string("}") : ",\"sessionId\":\"" + session + "\"}";
        message += '\0';
        for (std::size_t sent = 0; sent < message.size();) {
            const ssize_t n = send(socket_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("the browser took no " + method);
            sent += static_cast<std::size_t>(n);
        }
        const std::string prefix = "{\"id\":" + std::to_string(id);
        for (;;) {
            std::string message = next(method);
            if (message.rfind(prefix, 0) != 0 || (message[prefix.size()] != ',' && message[prefix.size()] != '}')) {
                events_.push_back(std::move(message));
                continue;
            }
            if (message.find("\"error\":") != std::string::npos) throw std::runtime_error(method + ": " + message);
            return message;
        }
    }

    // Waits for an event of that name that holds every text of `with`, and
    // drops the events before it.
    std::string event(const std::string& method, const std::vector<std::string>& with) {
        for (;;) {
            std::string message;
            if (!events_.empty()) {
                message = std::move(events_.front());
                events_.pop_front();
            } else {
                message = next(method);
            }
            if (member(message, "method") == method && std::all_of(with.begin(), with.end(), [&](const std::string& t) {
                    return message.find(t) != std::string::npos;
                })) {
                return message;
            }
        }
    }

private:
    std::string next(const std::string& waitingFor) {
        for (;;) {
            const std::size_t end = pending_.find('\0');
            if (end != std::string::npos) {
                std::string message = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
            pollfd ready = {socket_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
                throw std::runtime_error("no answer to " + waitingFor + " in time");
            }
            char buffer[65536];
            const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw std::runtime_error("the browser ended while waiting for " + waitingFor);
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    int socket_;
    std::chrono::steady_clock::time_point deadline_;
    int lastId_ = 0;
    std::string pending_;             // what has come after the last whole message
    std::deque<std::string> events_;  // events that came while a reply was awaited
};

// A page opened in headless Chromium, driven over its DevTools pipe, in a
// viewport of `width` by `height` pixels, once the page is drawn: the
// browser can then be asked for values of the page as laid out (evaluate)
// and for a screenshot (capture). Every wait ends within the wait's limit
// (waitLimit); the first failure is kept in error(), and what is asked
// after it gives "".
//
// Chromium's own --screenshot cannot be used: it loads the page in a
// viewport shorter than the window (by the height of a browser's toolbars),
// then sets the viewport to the window's size and captures at once, and the
// strip that this uncovers may not be drawn yet (under load whole tiles of
// it came out white). Here the viewport has its size before the page loads,
// and the page is taken as drawn once it has its size, its fonts and two
// frames drawn at that size.
class OpenPage {
public:
    // `page` is a file's path, with "#FRAGMENT" after it when given one.
    OpenPage(const std::string& browser, const std::string& page, int width, int height) : deadline_(waitDeadline()) {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            error_ = "no socket pair";
            return;
        }
        socket_ = sockets[0];
        // A frame is drawn only once every stage of it is done.
        child_ = startBrowser(browser, profile_,
                              {"--hide-scrollbars", "--force-device-scale-factor=1",
                               "--run-all-compositor-stages-before-draw", "--remote-debugging-pipe"},
                              -1, sockets[1]);
        close(sockets[1]);
        if (child_ < 0) {
            error_ = "no process";
            return;
        }
        tools_ = std::make_unique<DevTools>(socket_, deadline_);
        try {
            const std::string size = std::to_string(width) + "," + std::to_string(height);
            const std::string target =
                member(tools_->call("Target.createTarget", R"({"url":"about:blank"})"), "targetId");
            session_ =
                member(tools_->call("Target.attachToTarget", R"({"targetId":")" + target + R"(","flatten":true})"),
                       "sessionId");
            const std::string window =
                member(tools_->call("Browser.getWindowForTarget", R"({"targetId":")" + target + "\"}"), "windowId");
            tools_->call("Browser.setContentsSize", "{\"windowId\":" + window + ",\"width\":" + std::to_string(width) +
                                                        ",\"height\":" + std::to_string(height) + "}");
            tools_->call("Page.enable", "{}", session_);
            tools_->call("Page.setLifecycleEventsEnabled", R"({"enabled":true})", session_);
            // The load of this page, not of the blank one before it.
            const std::string loader =
                member(tools_->call("Page.navigate", R"({"url":"file://)" + page + "\"}", session_), "loaderId");
            tools_->event("Page.lifecycleEvent", {R"("name":"load")", R"("loaderId":")" + loader + "\""});
            // The page has no script of its own (and may run none): this one
            // is the browser's, and answers once the viewport has the size
            // asked for, the fonts are there and two frames have been drawn
            // since.
            const std::string drawn =
                "(async () => { const frame = () => new Promise(done => requestAnimationFrame(done)); "
                "await document.fonts.ready; while (innerWidth !== " +
                std::to_string(width) + " || innerHeight !== " + std::to_string(height) +
                ") await frame(); await frame(); await frame(); return innerWidth + ',' + innerHeight; })()";
            // A page that loads itself again (sideview --watch) may do so
            // while this waits: the wait starts again in the page loaded.
            std::string answer;
            for (bool drawnNow = false; !drawnNow;) {
                try {
                    answer = evaluateOnce(drawn);
                    drawnNow = true;
                } catch (const std::runtime_error& e) {
                    if (!cutShortByALoad(e.what())) throw;
                }
            }
            if (answer != size) error_ = "the page was drawn at " + answer;
        } catch (const std::exception& e) {
            error_ = e.what();
        }
    }
    ~OpenPage() {
        if (tools_ && error_.empty()) {
            try {
                tools_->call("Browser.close", "{}");
            } catch (const std::exception&) {
                // Ended below all the same.
            }
        }
        if (socket_ >= 0) close(socket_);
        if (child_ > 0) finishBrowser(child_, deadline_);
    }
    OpenPage(const OpenPage&) = delete;
    OpenPage& operator=(const OpenPage&) = delete;

    const std::string& error() const { return error_; }

    // The value of a JavaScript expression (a string holding no quote or
    // backslash, or a number), awaited where it is a promise.
    std::string evaluate(const std::string& expression) {
        if (!error_.empty()) return "";
        try {
            return evaluateOnce(expression);
        } catch (const std::exception& e) {
            error_ = e.what();
            return "";
        }
    }

    // The value of `expression` once it is not "", for a page that loads
    // itself again: asked again every 50 ms until then, also when a load of
    // the page cuts an answer short.
    std::string waitFor(const std::string& expression) {
        while (error_.empty()) {
            try {
                const std::string value = evaluateOnce(expression);
                if (!value.empty()) return value;
            } catch (const std::runtime_error& e) {
                if (!cutShortByALoad(e.what())) error_ = e.what();
            }
            if (std::chrono::steady_clock::now() >= deadline_) error_ = "not so in time: " + expression;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    // A screenshot of the viewport, as a PNG.
    std::string capture() {
        if (!error_.empty()) return "";
        try {
            return fromBase64(member(tools_->call("Page.captureScreenshot", R"({"format":"png"})", session_), "data"));
        } catch (const std::exception& e) {
            error_ = e.what();
            return "";
        }
    }

private:
    std::string evaluateOnce(const std::string& expression) {
        std::string quoted;
        for (const char c : expression) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
        const std::string answer =
            tools_->call("Runtime.evaluate",
                         R"({"expression":")" + quoted + R"(","awaitPromise":true,"returnByValue":true})", session_);
        if (answer.find("\"exceptionDetails\"") != std::string::npos) throw std::runtime_error(answer);
        return member(answer, "value");
    }

    // True for the browser's answer when the page it was asked in has gone:
    // loaded again before it answered.
    static bool cutShortByALoad(const std::string& message) {
        return message.find("Inspected target navigated or closed") != std::string::npos ||
               message.find("Execution context was destroyed") != std::string::npos;
    }

    std::chrono::steady_clock::time_point deadline_;
    TempFolder profile_;
    int socket_ = -1;
    pid_t child_ = -1;
    std::unique_ptr<DevTools> tools_;
    std::string session_;
    std::string error_;
};

// A screenshot of the page in a viewport of `width` by `height` pixels, as a
// PNG, taken once the page is drawn; "" with the reason in `error` when none
// could be taken within the wait's limit (waitLimit).
std::string screenshot(const std::string& browser, const std::string& page, int width, int height, std::string& error) {
    OpenPage open(browser, page, width, height);
    const std::string png = open.capture();
    error = open.error();
    return error.empty() ? png : "";
}

Rgb rgbOf(const char* hex) {
    const long value = std::strtol(hex + 1, nullptr, 16);
    return {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value & 0xFF)};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The top left pixel of each view on the screen, in reading order: the
// corner of a square of the views' background, kViewPixels wide and high.
std::vector<std::pair<int, int>> viewsOn(const PngImage& image) {
    const Rgb background = rgbOf(sideview::kViewBackground);
    const int size = sideview::kViewPixels;
    const auto isBackground = [&](int x, int y) { return near(image.at(x, y), background, 1); };
    std::vector<std::pair<int, int>> corners;
    for (int y = 1; y + size < image.height(); ++y) {
        for (int x = 1; x + size < image.width(); ++x) {
            if (isBackground(x, y) && !isBackground(x - 1, y) && !isBackground(x, y - 1) &&
                isBackground(x + size - 1, y) && !isBackground(x + size, y) && isBackground(x, y + size - 1) &&
                !isBackground(x, y + size)) {
                corners.emplace_back(x, y);
            }
        }
    }
    return corners;
}

// Model units to the screen: every view of the model below shows a cube of
// 64 units around the origin, within a margin of kViewMargin units (half as
// many pixels) on each side.
constexpr double kPixelsPerUnit = (sideview::kViewPixels - 2 * (sideview::kViewMargin / 2.0)) / 64.0;

struct Expected {
    const char* what;
    sideview::View view;
    Vector3 at;             // a point of the model
    double dx = 0, dy = 0;  // pixels away from it on the screen
    Rgb colour;
    int tolerance = 48;
};

// Where a point of the model is in a view, in pixels from its top left:
// front from +x (right +y, up +z), side from -y (right +x, up +z), top from
// +z (right -y, up +x).
std::pair<double, double> onScreen(sideview::View view, const Vector3& p) {
    const double middle = sideview::kViewPixels / 2.0;
    switch (view) {
    case sideview::View::Front:
        return {middle + kPixelsPerUnit * p.y, middle - kPixelsPerUnit * p.z};
    case sideview::View::Side:
        return {middle + kPixelsPerUnit * p.x, middle - kPixelsPerUnit * p.z};
    case sideview::View::Top:
        return {middle - kPixelsPerUnit * p.y, middle - kPixelsPerUnit * p.x};
    }
    return {0, 0};
}

// A model whose boxes and tags lie at known places: a surface of eight
// corners whose box is a cube of 64 units around the origin, so that every
// view shows the same scale; a surface of one triangle whose box runs from
// the origin to (20, 24, 28); a tag as it stands and one turned a quarter
// round z (its x axis along y, its y axis along -x).
ModelShape gauge() {
    ModelShape shape;
    SurfaceShape frame;
    frame.name = "frame";
    std::vector<std::array<std::int16_t, 3>> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back({static_cast<std::int16_t>(i & 1 ? 2048 : -2048),
                           static_cast<std::int16_t>(i & 2 ? 2048 : -2048),
                           static_cast<std::int16_t>(i & 4 ? 2048 : -2048)});
    }
    frame.frames = {corners};
    SurfaceShape hull;
    hull.name = "hull";
    hull.frames = {{{4 * 64, 8 * 64, 4 * 64}, {20 * 64, 24 * 64, 28 * 64}, {20 * 64, 8 * 64, 4 * 64}}};
    hull.triangles = {{0, 1, 2}};
    shape.surfaces = {frame, hull};
    shape.tags = {{"tag_gauge", Vector3(-16, -16, 16)},
                  {"tag_turned", Vector3(16, -16, -16), {0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    return shape;
}

TEST(SideviewBrowser, DrawsBoxesAndTagsWhereTheyAre) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder folder;
    folder.write("gauge.md3", buildModel(gauge()).bytes);
    ASSERT_EQ(runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"}).exitCode, 0);
    std::string error;
    const std::string png = screenshot(browser, folder.file("page.html"), 1000, 900, error);
    ASSERT_EQ(error, "");
    PngImage image;
    ASSERT_TRUE(image.read(png, error)) << error;
    const std::vector<std::pair<int, int>> views = viewsOn(image);
    ASSERT_EQ(views.size(), 3u) << "the three views of the model, side by side";

    using sideview::View;
    const Rgb frame = rgbOf(sideview::surfaceColour(0)), hull = rgbOf(sideview::surfaceColour(1));
    const Rgb red = rgbOf(sideview::kAxisColours[0]), green = rgbOf(sideview::kAxisColours[1]),
              blue = rgbOf(sideview::kAxisColours[2]), background = rgbOf(sideview::kViewBackground);
    const Vector3 standing(-16, -16, 16), turned(16, -16, -16);
    const double a = 12;  // half way along an axis
    const Expected expected[] = {
        {"front: the hull's box, top", View::Front, Vector3(0, 12, 28), 0, 0, hull},
        {"front: the hull's box, right", View::Front, Vector3(0, 24, 14), 0, 0, hull},
        {"front: the frame's box, left", View::Front, Vector3(0, -32, 8), 0, 0, frame},
        {"front: the frame's box, top", View::Front, Vector3(0, 8, 32), 0, 0, frame},
        {"front: standing tag, x at the viewer", View::Front, standing, 0, 0, red},
        {"front: standing tag, y to the right", View::Front, standing, a, 0, green},
        {"front: standing tag, z up", View::Front, standing, 0, -a, blue},
        {"front: turned tag, x to the right", View::Front, turned, a, 0, red},
        {"front: turned tag, y away", View::Front, turned, -2, -2, green},
        {"front: turned tag, z up", View::Front, turned, 0, -a, blue},
        {"front: nothing", View::Front, Vector3(0, -8, -8), 0, 0, background, 2},
        {"side: the hull's box, right", View::Side, Vector3(20, 0, 14), 0, 0, hull},
        {"side: the hull's box, top", View::Side, Vector3(10, 0, 28), 0, 0, hull},
        {"side: the frame's box, bottom", View::Side, Vector3(8, 0, -32), 0, 0, frame},
        {"side: standing tag, x to the right", View::Side, standing, a, 0, red},
        {"side: standing tag, y away", View::Side, standing, -2, -2, green},
        {"side: standing tag, z up", View::Side, standing, 0, -a, blue},
        {"side: turned tag, x away", View::Side, turned, -2, -2, red},
        {"side: turned tag, y to the left", View::Side, turned, -a, 0, green},
        {"side: turned tag, z up", View::Side, turned, 0, -a, blue},
        {"side: nothing", View::Side, Vector3(-8, 0, -8), 0, 0, background, 2},
        {"top: the hull's box, at x 20", View::Top, Vector3(20, 12, 0), 0, 0, hull},
        {"top: the hull's box, at y 24", View::Top, Vector3(10, 24, 0), 0, 0, hull},
        {"top: the frame's box, right", View::Top, Vector3(8, -32, 0), 0, 0, frame},
        {"top: standing tag, x up", View::Top, standing, 0, -a, red},
        {"top: standing tag, y to the left", View::Top, standing, -a, 0, green},
        {"top: standing tag, z at the viewer", View::Top, standing, 0, 0, blue},
        {"top: turned tag, x to the left", View::Top, turned, -a, 0, red},
        {"top: turned tag, y down", View::Top, turned, 0, a, green},
        {"top: turned tag, z at the viewer", View::Top, turned, 0, 0, blue},
        {"top: nothing", View::Top, Vector3(-8, 8, 0), 0, 0, background, 2},
    };
    for (const Expected& e : expected) {
        const auto [left, top] = views[static_cast<std::size_t>(e.view)];
        const auto [x, y] = onScreen(e.view, e.at);
        const int px = left + static_cast<int>(x + e.dx), py = top + static_cast<int>(y + e.dy);
        // The colour in the pixel or one next to it: lines are smoothed at
        // their edges.
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) found = near(image.at(px + dx, py + dy), e.colour, e.tolerance);
        }
        EXPECT_TRUE(found) << e.what << ": " << text(e.colour) << " expected near (" << px << ", " << py << "), found "
                           << text(image.at(px, py));
    }

    // The triangle, in grey, in every view: the middle of one of its edges.
    const struct {
        View view;
        Vector3 at;
    } edges[] = {{View::Front, Vector3(12, 16, 16)}, {View::Side, Vector3(12, 8, 4)}, {View::Top, Vector3(12, 16, 0)}};
    for (const auto& edge : edges) {
        const auto [left, top] = views[static_cast<std::size_t>(edge.view)];
        const auto [x, y] = onScreen(edge.view, edge.at);
        bool grey = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb c = image.at(left + static_cast<int>(x) + dx, top + static_cast<int>(y) + dy);
                grey |= std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r < 230;
            }
        }
        EXPECT_TRUE(grey) << "the triangle's edge in the " << sideview::viewName(edge.view) << " view";
    }
}

// Names that try to be markup, as the browser has read the page: each is
// text in its place, the page has as many sections and pictures as models
// and views, and no script.
TEST(SideviewBrowser, HostileNamesStayTextInTheBrowser) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    const std::vector<std::string> names = {"<script>alert(1)</script>", "\"'&amp;", "]]></svg><p>",
                                            "</td></tr></table></section>", "\xFF\xFE"};
    ModelShape shape;
    for (const std::string& name : names) {
        SurfaceShape surface;
        surface.name = name;
        surface.frames = {{{0, 0, 0}, {64, 0, 0}, {0, 64, 0}}};
        surface.triangles = {{0, 1, 2}};
        shape.surfaces.push_back(surface);
        shape.tags.push_back({name, Vector3(1, 2, 3)});
    }
    TempFolder folder;
    folder.write("<img src=x onerror=alert(1)>.md3", buildModel(shape).bytes);
    folder.write("plain.md3", buildModel(sampleShip()).bytes);
    ASSERT_EQ(runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"}).exitCode, 0);
    ASSERT_TRUE(dumpDom(browser, folder.file("page.html"), 1000, 900, folder.file("dom.html")));
    const std::string dom = folder.read("dom.html");

    EXPECT_EQ(occurrences(dom, "<section"), 2u);
    EXPECT_EQ(occurrences(dom, "<svg class=\"v\""), 6u);
    EXPECT_EQ(occurrences(dom, "<script"), 0u);
    EXPECT_EQ(occurrences(dom, "<img"), 0u);
    EXPECT_EQ(occurrences(dom, "onerror=\""), 0u);
    // The browser writes text back with &, < and > as references, and leaves
    // quotes as they are.
    const auto asText = [](const std::string& name, bool wraps = false) {
        std::string out = wraps ? sideview::pageName(name) : sideview::pageText(name);
        for (const auto& [from, to] : {std::make_pair("&quot;", "\""), std::make_pair("&#39;", "'")}) {
            for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
                out.replace(at, std::string(from).size(), to);
            }
        }
        return out;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(occurrences(dom, "<td class=\"n\">" + asText(name, true) + "</td>"), 2u)
            << "in the surfaces' table and the tags' table";
        EXPECT_EQ(occurrences(dom, "<title>" + asText(name) + "</title>"), 3u) << "the box's title in each view";
    }
    EXPECT_EQ(occurrences(dom, "<h2 class=\"n\">&lt;img src=x onerror=alert(1)&gt;.<wbr>md3</h2>"), 1u);
}

// Runs sideview on `folder` and takes a screenshot of its page in a window
// of `width` by `height` pixels.
PngImage screenshotOf(const std::string& browser, TempFolder& folder, int width, int height) {
    PngImage image;
    EXPECT_EQ(runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"}).exitCode, 0);
    std::string error;
    const std::string png = screenshot(browser, folder.file("page.html"), width, height, error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(image.read(png, error)) << error;
    return image;
}

struct Box {
    int left, top, right, bottom;  // inclusive
    int width() const { return right - left + 1; }
};

// The groups of pixels in `area` (of a screenshot) that `wanted` picks, a
// group being those within `reachX` pixels of one another across and
// `reachY` down: the bounding box of each.
template <typename Wanted>
std::vector<Box> groupsOf(const Box& area, int reachX, int reachY, Wanted wanted) {
    const int w = area.width(), h = area.bottom - area.top + 1;
    std::vector<int> group(static_cast<std::size_t>(w * h), -1);
    std::vector<Box> boxes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (group[static_cast<std::size_t>(y * w + x)] >= 0 || !wanted(area.left + x, area.top + y)) continue;
            const int id = static_cast<int>(boxes.size());
            boxes.push_back({area.left + x, area.top + y, area.left + x, area.top + y});
            std::vector<std::pair<int, int>> todo = {{x, y}};
            group[static_cast<std::size_t>(y * w + x)] = id;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                Box& box = boxes[static_cast<std::size_t>(id)];
                box = {std::min(box.left, area.left + px), std::min(box.top, area.top + py),
                       std::max(box.right, area.left + px), std::max(box.bottom, area.top + py)};
                for (int dy = -reachY; dy <= reachY; ++dy) {
                    for (int dx = -reachX; dx <= reachX; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        int& g = group[static_cast<std::size_t>(ny * w + nx)];
                        if (g >= 0 || !wanted(area.left + nx, area.top + ny)) continue;
                        g = id;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return boxes;
}

// Two tags a few units apart, as a weapon's barrel and flash tags are: in
// the front view each name is drawn, and where no other name is. The names'
// text is the darkest thing in a view; away from the tags' own points and
// the scale bar, its pixels must form two lines of text that do not touch.
TEST(SideviewBrowser, NamesOfNearbyTagsAreEachDrawnApart) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    ModelShape shape = gauge();
    shape.surfaces.pop_back();  // the frame alone: its box, no triangles
    const Vector3 barrel(0, 4, 10), flash(0, 7, 11);
    shape.tags = {{"tag_barrel", barrel}, {"tag_flash_of_the_gun", flash}};
    TempFolder folder;
    folder.write("gun.md3", buildModel(shape).bytes);
    const PngImage image = screenshotOf(browser, folder, 1000, 900);
    const std::vector<std::pair<int, int>> views = viewsOn(image);
    ASSERT_EQ(views.size(), 3u);
    const auto [left, top] = views[0];
    const int size = sideview::kViewPixels;
    std::vector<std::pair<double, double>> points;
    for (const Vector3& at : {barrel, flash}) {
        const auto [x, y] = onScreen(sideview::View::Front, at);
        points.emplace_back(left + x, top + y);
    }
    // The leader lines of the front view, as the page draws them: grey too,
    // so left out (in view units, two a pixel).
    const std::string page = folder.read("page.html");
    const std::string front = page.substr(page.find("<svg class=\"v\""));
    std::vector<std::array<double, 4>> leaders;
    for (std::size_t at = front.find("class=\"ld\" d=\"M"); at < front.find("</svg>");
         at = front.find("class=\"ld\" d=\"M", at + 1)) {
        std::array<double, 4> line{};
        ASSERT_EQ(std::sscanf(front.c_str() + at, "class=\"ld\" d=\"M%lf %lfL%lf %lf", &line[0], &line[1], &line[2],
                              &line[3]),
                  4);
        leaders.push_back(line);
    }
    const auto onLeader = [&](int x, int y) {
        for (const auto& l : leaders) {
            const double ax = left + l[0] / 2, ay = top + l[1] / 2, bx = left + l[2] / 2, by = top + l[3] / 2;
            const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
            const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0;
            if (std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= 2.5) return true;
        }
        return false;
    };
    const auto [originX, originY] = onScreen(sideview::View::Front, Vector3(0, 0, 0));
    const auto isText = [&](int x, int y) {
        if (x - left < 130 && y - top > size - 30) return false;                                  // the scale bar
        if (std::abs(x - left - originX) <= 6 && std::abs(y - top - originY) <= 6) return false;  // the origin
        for (const auto& [px, py] : points) {
            if (std::abs(x - px) <= 7 && std::abs(y - py) <= 7) return false;  // a tag's point
        }
        const Rgb c = image.at(x, y);
        const bool grey = std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16;
        return grey && c.r < 150 && !onLeader(x, y);
    };
    std::vector<Box> names;
    for (const Box& box : groupsOf({left, top, left + size - 1, top + size - 1}, 6, 2, isText)) {
        if (box.width() >= 20) names.push_back(box);
    }
    std::string found;
    for (const Box& box : names) {
        found += " (" + std::to_string(box.left - left) + ", " + std::to_string(box.top - top) + ")-(" +
                 std::to_string(box.right - left) + ", " + std::to_string(box.bottom - top) + ")";
    }
    ASSERT_EQ(names.size(), 2u) << "each tag's name, apart from the other; found:" << found;
    const Box &a = names[0], &b = names[1];
    EXPECT_TRUE(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
    // The longer name is the wider.
    EXPECT_NE(std::abs(a.width() - b.width()), 0);
}

// A folder of forty models, with a side file whose model is gone and a
// leftover of a run that died: the first screen shows the problems, then a
// card for every model; the problem list holds the orphan and the leftover.
TEST(SideviewBrowser, SheetShowsEveryModelAndProblemsComeFirst) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder folder;
    const std::string crate = buildModel(sampleCrate()).bytes;
    for (int i = 0; i < 40; ++i) folder.write("crate" + std::to_string(100 + i) + ".md3", crate);
    ASSERT_EQ(runTool("extentgen", folder.path()).exitCode, 0);
    ASSERT_EQ(runTool("attachgen", folder.path()).exitCode, 0);
    folder.write("gone.bounds", "a model that was removed");
    folder.write(".crate100.tag.4711.0a1b2c3d.tmp", "a run that died");
    const PngImage image = screenshotOf(browser, folder, 1400, 1000);

    // A card's picture: the views' background inside a grey border, its top
    // left corner where the border's two sides meet, narrower than a view.
    const Rgb background = rgbOf(sideview::kViewBackground), border{187, 187, 187};
    int cards = 0;
    for (int y = 1; y + 40 < image.height(); ++y) {
        for (int x = 1; x + 40 < image.width(); ++x) {
            if (near(image.at(x, y), background, 1) && near(image.at(x - 1, y), border, 2) &&
                near(image.at(x, y - 1), border, 2) && near(image.at(x - 1, y - 1), border, 2) &&
                near(image.at(x + 40, y), background, 1) && near(image.at(x, y + 40), background, 1)) {
                int right = x;
                while (right < image.width() && !near(image.at(right, y), border, 2)) ++right;
                cards += right - x < sideview::kViewPixels / 2;
            }
        }
    }
    EXPECT_EQ(cards, 40) << "every model's card in the first screen";

    ASSERT_TRUE(dumpDom(browser, folder.file("page.html"), 1400, 1000, folder.file("dom.html")));
    const std::string dom = folder.read("dom.html");
    const std::size_t problems = dom.find("<div id=\"problems\">");
    ASSERT_NE(problems, std::string::npos);
    const std::string list = dom.substr(problems, dom.find("</div>", problems) - problems);
    EXPECT_EQ(occurrences(list, "<li class=\"n s-orphan\">orphan gone.<wbr>bounds</li>"), 1u) << list;
    EXPECT_EQ(
        occurrences(
            list, "<li class=\"n s-leftover\">leftover .<wbr>crate100.<wbr>tag.<wbr>4711.<wbr>0a1b2c3d.<wbr>tmp</li>"),
        1u)
        << list;
}

}  // namespace
}  // namespace md3test

namespace md3test {
namespace {

// What the page as laid out says, split: "a|b;c|d" gives {{a, b}, {c, d}}.
std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find(';', from), text.size());
        rows.emplace_back();
        const std::string row = text.substr(from, end - from);
        for (std::size_t at = 0; at <= row.size();) {
            const std::size_t bar = std::min(row.find('|', at), row.size());
            rows.back().push_back(row.substr(at, bar - at));
            at = bar + 1;
        }
        from = end + 1;
    }
    return rows;
}

// A triangle of `size` units in the plane x = 0, its right angle at the
// origin: from the front, a triangle in the lower left of its box.
SurfaceShape triangle(int size) {
    SurfaceShape surface;
    surface.name = "tri";
    const auto u = static_cast<std::int16_t>(64 * size);
    surface.frames = {{{0, 0, 0}, {0, u, 0}, {0, 0, u}}};
    surface.triangles = {{0, 1, 2}};
    return surface;
}

// A flat grid of `n` by `n` squares of `size` units each in the plane x = 0.
SurfaceShape lattice(int n, int size) {
    SurfaceShape surface;
    surface.name = "grid";
    std::vector<std::array<std::int16_t, 3>> vertices;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            vertices.push_back({0, static_cast<std::int16_t>(64 * size * j), static_cast<std::int16_t>(64 * size * i)});
        }
    }
    surface.frames = {vertices};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j;
            surface.triangles.push_back({a, a + 1, a + n + 2});
            surface.triangles.push_back({a, a + n + 2, a + n + 1});
        }
    }
    return surface;
}

ModelShape shapeOf(const SurfaceShape& surface) {
    ModelShape shape;
    shape.surfaces = {surface};
    return shape;
}

// The JavaScript that lists each card on the sheet: its picture's place
// and size on the screen, the folder it shows (where its name repeats), its
// name, and the heading of its folder.
const char* const kCards =
    "[...document.querySelectorAll('a.c')].map(c => { const r = c.querySelector('svg').getBoundingClientRect(); "
    "const f = c.querySelector('.cf'); "
    "return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height), "
    "f ? f.textContent : '', c.querySelector('.cn').textContent, "
    "c.parentElement.previousElementSibling.querySelector('.n').textContent].join('|'); }).join(';')";

// Two folders of a game, as an artist sees them: at 1400 by 1000 the first
// screen shows both folders' headings and every card, each card's
// silhouette drawn inside it (grey edges well inside its box, not the box
// alone), the silhouettes of a grid and a triangle unlike each other, and
// the two models named tri.md3 each with its folder.
TEST(SideviewBrowser, SheetShowsFoldersAndTheModelsSilhouettes) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder root;
    std::filesystem::create_directories(root.file("game/props"));
    std::filesystem::create_directories(root.file("game/weapons"));
    root.write("game/props/grid.md3", buildModel(shapeOf(lattice(8, 4))).bytes);
    root.write("game/props/tri.md3", buildModel(shapeOf(triangle(32))).bytes);
    root.write("game/weapons/tri.md3", buildModel(shapeOf(triangle(16))).bytes);
    root.write("game/weapons/rack.md3", buildModel(shapeOf(lattice(3, 6))).bytes);
    ASSERT_EQ(runTool("sideview", root.path(), Streams::Separate, {"-r", "-o", "page.html", "game"}).exitCode, 0);
    OpenPage open(browser, root.file("page.html"), 1400, 1000);
    const auto cards = rowsOf(open.evaluate(kCards));
    const std::string headings = open.evaluate(
        "[...document.querySelectorAll('h3.fh')].map(h => { const r = h.getBoundingClientRect(); "
        "return [h.querySelector('.n').textContent, Math.round(r.top), Math.round(r.bottom)].join('|'); }).join(';')");
    PngImage image;
    std::string error;
    ASSERT_TRUE(image.read(open.capture(), error)) << error << open.error();
    ASSERT_EQ(open.error(), "");

    // Both folders' headings in the first screen.
    const auto shownHeadings = rowsOf(headings);
    ASSERT_EQ(shownHeadings.size(), 2u) << headings;
    EXPECT_EQ(shownHeadings[0][0], "game/props");
    EXPECT_EQ(shownHeadings[1][0], "game/weapons");
    for (const auto& heading : shownHeadings) EXPECT_LT(std::stoi(heading[2]), 1000) << heading[0];

    ASSERT_EQ(cards.size(), 4u);
    // Each card: its folder where its name repeats, and the grey of its
    // edges inside, away from the box's lines (in the surface's colour) and
    // the card's border: a mask of 24 by 24 cells.
    std::vector<std::vector<bool>> masks;
    for (const auto& card : cards) {
        SCOPED_TRACE(card[5] + " in " + card[6]);
        const int left = std::stoi(card[0]), top = std::stoi(card[1]), width = std::stoi(card[2]),
                  height = std::stoi(card[3]);
        ASSERT_LE(top + height, 1000) << "the card in the first screen";
        EXPECT_EQ(card[4], card[5] == "tri.md3" ? card[6].substr(5) + "/" : "");
        std::vector<bool> mask(24 * 24, false);
        int grey = 0;
        for (int y = top + 6; y < top + height - 6; ++y) {
            for (int x = left + 6; x < left + width - 6; ++x) {
                const Rgb c = image.at(x, y);
                if (std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 14 && c.r < 200) {
                    ++grey;
                    mask[static_cast<std::size_t>((y - top) * 24 / height * 24 + (x - left) * 24 / width)] = true;
                }
            }
        }
        EXPECT_GT(grey, 20) << "the model's edges inside its card";
        masks.push_back(mask);
    }
    // The grid and the triangle: unlike silhouettes.
    int differ = 0;
    for (std::size_t i = 0; i < masks[0].size(); ++i) differ += masks[0][i] != masks[1][i];
    EXPECT_GT(differ, 40) << "of 576 cells";
}

// A model whose tag_flash moved by +5 along y since the tools ran: its
// section shows the tag as the side files have it and as the model has it,
// the value that differs marked in each, and the views draw the old tag
// beside the new.
TEST(SideviewBrowser, AStaleTagShowsBothValues) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder folder;
    ModelShape gun = shapeOf(triangle(16));
    gun.tags = {{"tag_barrel", Vector3(0, 2, 10)}, {"tag_flash", Vector3(0, 4, 10)}};
    folder.write("railgun.md3", buildModel(gun).bytes);
    ASSERT_EQ(runTool("extentgen", folder.path()).exitCode, 0);
    ASSERT_EQ(runTool("attachgen", folder.path()).exitCode, 0);
    gun.tags[1].origin = Vector3(0, 9, 10);
    folder.write("railgun.md3", buildModel(gun).bytes);
    ASSERT_EQ(runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"}).exitCode, 0);
    OpenPage open(browser, folder.file("page.html"), 1400, 1000);
    const std::string rows = open.evaluate(
        "[...document.querySelectorAll('section table')].filter(t => t.caption.textContent.startsWith('Tags'))"
        ".flatMap(t => [...t.rows].slice(1)).map(r => [...r.cells].slice(0, 3).map(c => c.innerText)"
        ".concat([...r.querySelectorAll('mark')].map(m => m.textContent).join(' ')).join('|')).join(';')");
    const std::string staleTags = open.evaluate("String(document.querySelectorAll('svg.v circle.ot').length)");
    ASSERT_EQ(open.error(), "");
    EXPECT_EQ(rowsOf(rows), (std::vector<std::vector<std::string>>{
                                {"tag_barrel", "unchanged", "0 2 10", ""},
                                {"tag_flash", "model", "0 9 10", "9"},
                                {"tag_flash", "railgun.bounds and railgun.tag", "0 4 10", "4"},
                            }))
        << rows;
    EXPECT_EQ(staleTags, "3") << "the old tag_flash in each view";
}

// A side file in every state: each line is in its state's colour, as the
// legend gives it, and none but a current one in the colour of current.
TEST(SideviewBrowser, EveryStateHasItsOwnColour) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder folder;
    const std::string ship = buildModel(sampleShip()).bytes;
    for (const char* name : {"current.md3", "stale.md3", "missing.md3", "blocked.md3", "twin.md3", "twin.MD3"}) {
        folder.write(name, ship);
    }
    folder.write("refused.md3", "not a model");
    ASSERT_EQ(runTool("extentgen", folder.path()).exitCode, 0);
    ASSERT_EQ(runTool("attachgen", folder.path()).exitCode, 0);
    folder.write("stale.bounds", "stale");
    std::filesystem::remove(folder.file("missing.bounds"));
    std::filesystem::remove(folder.file("blocked.tag"));
    std::filesystem::create_directory(folder.file("blocked.tag"));
    folder.write("refused.bounds", "a bounds file of a model that extentgen refuses");
    ASSERT_EQ(runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"}).exitCode, 0);
    OpenPage open(browser, folder.file("page.html"), 1400, 1000);
    const auto colours = [&](const char* selector) {
        return rowsOf(open.evaluate(std::string("[...document.querySelectorAll('") + selector +
                                    "')].map(e => e.className.replace('n ', '') + '|' + getComputedStyle(e).color + "
                                    "'|' + e.textContent).join(';')"));
    };
    const auto lines = colours("ul.sf li");
    const auto legend = colours("ul.lg li");
    ASSERT_EQ(open.error(), "");
    std::map<std::string, std::string> legendColour;
    for (const auto& item : legend) legendColour[item[0]] = item[1];
    ASSERT_EQ(legendColour.count("s-current"), 1u);
    const std::string current = legendColour["s-current"];
    std::set<std::string> states, shades;
    for (const auto& line : lines) {
        SCOPED_TRACE(line[2]);
        states.insert(line[0]);
        ASSERT_EQ(legendColour.count(line[0]), 1u) << "the legend says what " << line[0] << " means";
        EXPECT_EQ(line[1], legendColour[line[0]]);
        EXPECT_EQ(line[0] == "s-current", line[1] == current);
        EXPECT_EQ(line[0] == "s-current", line[2].find(": current") != std::string::npos);
        if (line[2].find(": none: refused") != std::string::npos) {
            EXPECT_EQ(line[0], "s-refused");
        }
    }
    EXPECT_EQ(states, (std::set<std::string>{"s-current", "s-stale", "s-missing", "s-blocked", "s-conflict",
                                             "s-refused", "s-unexpected"}));
    // Each state in a colour of its own.
    for (const auto& [state, colour] : legendColour) shades.insert(colour);
    EXPECT_EQ(shades.size(), legendColour.size());
}

// A link to a model is the same in any page that shows it by its path: two
// pages made of different folders, opened at one anchor, show that model's
// section at the top of the window.
TEST(SideviewBrowser, OneAnchorLeadsToTheModelInEveryPage) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder root;
    const std::string crate = buildModel(sampleCrate()).bytes;
    for (const char* folder : {"game/a", "game/b"}) {
        std::filesystem::create_directories(root.file(folder));
        for (int i = 0; i < 6; ++i) root.write(std::string(folder) + "/crate " + std::to_string(i) + ".md3", crate);
    }
    ASSERT_EQ(runTool("sideview", root.path(), Streams::Separate, {"-r", "-o", "all.html", "game"}).exitCode, 0);
    ASSERT_EQ(runTool("sideview", root.path(), Streams::Separate, {"-o", "b.html", "game/b"}).exitCode, 0);
    const std::string anchor = "m-game/b/crate~202.md3";
    for (const char* page : {"all.html", "b.html"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(occurrences(root.read(page), "<section id=\"" + anchor + "\">"), 1u);
        EXPECT_EQ(occurrences(root.read(page), "<a class=\"c bad\" href=\"#" + anchor + "\""), 1u);
        OpenPage open(browser, root.file(page) + "#" + anchor, 1400, 1000);
        const std::string target = open.evaluate(
            "(() => { const t = document.querySelector(':target'); const r = t.getBoundingClientRect(); "
            "return t.querySelector('h2').textContent + '|' + Math.round(r.top); })()");
        ASSERT_EQ(open.error(), "");
        const auto found = rowsOf(target);
        ASSERT_EQ(found.size(), 1u) << target;
        EXPECT_EQ(found[0][0], "game/b/crate 2.md3");
        EXPECT_LE(std::abs(std::stoi(found[0][1])), 2) << "scrolled to the top";
    }
}

// A page that sideview --watch writes loads itself again in the browser
// that shows it, with no server and no script: a model saved shows there by
// itself, at the place the artist was. Opened at a model's anchor (a card
// followed), it is loaded again all the same, from its own name, the anchor
// dropped and its place kept.
TEST(SideviewBrowser, AWatchedPageShowsAChangeInPlace) {
    if (const std::string why = watchNotTestedWhy("sideview"); !why.empty()) GTEST_SKIP() << why;
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (.ci/run installs it)";
    TempFolder root;
    const std::string ship = buildModel(sampleShip()).bytes;
    for (int i = 0; i < 8; ++i) root.write("m" + std::to_string(i) + ".md3", ship);
    RunningTool watching("sideview", root.path(), {"--watch", "-o", "page.html"});
    ASSERT_TRUE(watching.waitForLine("wrote page.html: 8 models")) << watching.transcript();
    // At the anchor, m5's section is at the top of the window.
    OpenPage open(browser, root.file("page.html") + "#m-m5.md3", 1000, 700);
    ASSERT_EQ(open.error(), "");

    // A crate saved over m6.md3, which the ships' tables do not name.
    root.write("m6.saving", buildModel(sampleCrate()).bytes);
    std::filesystem::rename(root.file("m6.saving"), root.file("m6.md3"));
    ASSERT_TRUE(watching.waitForLine("wrote page.html: 8 models")) << watching.transcript();
    const std::string shown = open.waitFor(
        "(async () => { const s = document.getElementById('m-m6.md3'); "
        "if (document.readyState !== 'complete' || !s || !s.textContent.includes('crate')) return ''; "
        "const frame = () => new Promise(done => requestAnimationFrame(done)); await frame(); await frame(); "
        "const top = document.getElementById('m-m5.md3').getBoundingClientRect().top; "
        "return Math.round(scrollY) + '|' + Math.round(top) + '|' + location.hash; })()");
    ASSERT_EQ(open.error(), "");
    const auto found = rowsOf(shown);
    ASSERT_EQ(found.size(), 1u) << shown;
    ASSERT_EQ(found[0].size(), 3u) << shown;
    EXPECT_GT(std::stoi(found[0][0]), 700) << "scrolled below the first screen: " << shown;
    EXPECT_LE(std::abs(std::stoi(found[0][1])), 2) << "m5's section still at the top of the window: " << shown;
    EXPECT_EQ(found[0][2], "") << "the reload is from the page's own name";
    EXPECT_EQ(watching.stop(watching.stopSignal()).exitCode, 0);
}

}  // namespace
}  // namespace md3test
