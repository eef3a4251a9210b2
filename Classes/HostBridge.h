#pragma once
// One-way messages to the app's platform layer (ads, store pages, leaderboard,
// analytics). Fire-and-forget: nothing waits and nothing comes back.
#include <functional>
#include <map>
#include <string>

using HostParams = std::map<std::string, std::string>;

void sendToHost(const std::string& method);
void sendToHost(const std::string& method, const HostParams& params);

// Where messages go. The desktop build writes each one as a JSON line
// {"method":"...","params":{...}} to the log and, when set, to a file.
void setHostLogFile(const std::string& path);
// Hears every message after it was sent; tests use it to check orders.
void setHostObserver(std::function<void(const std::string& method, const HostParams& params)> observer);
// Carries every message on to the app's platform layer (on Android, its Java side:
// HostBridgeJni.h). `params` is null for a message sent without them. None by default;
// an empty function removes it.
using HostTransport = std::function<void(const std::string& method, const HostParams* params)>;
void setHostTransport(HostTransport transport);

// The JSON line of one message: keys sorted, "params" left out when `params` is null.
std::string hostMessageJson(const std::string& method, const HostParams* params);
// `text` as a quoted JSON string. Bytes that are not valid UTF-8 become U+FFFD, so
// the line stays valid JSON whatever the text held.
std::string jsonQuote(const std::string& text);
