#pragma once

#include <functional>
#include <memory>
#include <string>

namespace win {

// One running instance per user and window title, found through a local
// socket in the user's runtime folder. The running instance listens; a second
// process finds it by connecting and hands its command line over as one
// message (the stand-in for finding the window by title and WM_COPYDATA).
// A socket that nobody answers was left by a crashed instance and is removed.
// Needs a Qt event loop on the listening side (the UI thread).
class SingleInstance
{
public:
    using Receiver = std::function<void(const std::string& data)>;

    // Socket path: $XDG_RUNTIME_DIR (else /tmp) + "/" + the title with every
    // character outside [A-Za-z0-9._-] as '_' + "-" + the user name.
    static std::string socketPath(const std::string& title);

    explicit SingleInstance(const std::string& title);
    ~SingleInstance();

    // True when another instance answers on the socket.
    bool findRunning(int timeoutMs = 1000) const;
    // Sends the data to the running instance and waits until it was read;
    // false when none answers or the hand-over fails.
    bool sendToRunning(const std::string& data, int timeoutMs = 3000) const;
    // Becomes the running instance; every hand-over calls the receiver on
    // the listening thread. False when the socket cannot be made.
    bool listen(Receiver receiver);

    const std::string& path() const { return path_; }

private:
    struct Impl;
    std::string path_;
    std::unique_ptr<Impl> impl_;
};

} // namespace win
