#pragma once

// The installer's statistics facade: every flow reports what happened through it. The
// analytics library that builds and sends the statistics document plugs itself in with
// Initialize; until then the facade is not initialised and every report is dropped,
// which the callers expect (a run without statistics behaves the same otherwise).

#include <functional>
#include <mutex>
#include <string>

namespace ZundInstaller {

// One start of the installed application, as the facade hands it on.
struct AppOpenEvent {
  std::string name;   // the executable's file name (UTF-8)
  bool status = false;
  std::string error;  // only for a failed start, "" otherwise
};

class StatImpl {
 public:
  // What the analytics library receives. Each call copies its arguments; the library
  // posts them to its own threads, so a report never blocks the caller.
  struct Backend {
    std::function<void(const AppOpenEvent& event)> appOpen;
    // Posts the thank-you event for the address; returns the text the facade keeps for it
    // (GetThankPageResult).
    std::function<std::u16string(const std::u16string& address)> thankPage;
  };

  static StatImpl& Instance();

  // Plugs the analytics library in; from now on the facade is initialised.
  void Initialize(Backend backend);
  bool IsInitialized() const;

  // "appOpen": the executable's name, whether it started, and the error text, which is
  // passed on only for a failed start with a text.
  void OnAppOpen(const std::string& exeName, bool success, const std::string& error);
  // The thank-you page was opened at `address`.
  void OnThankPage(const std::u16string& address);
  // The text kept from the last thank-you event; "" before one or while not initialised.
  std::u16string GetThankPageResult() const;

 private:
  StatImpl() = default;

  mutable std::mutex mutex_;
  bool initialized_ = false;
  Backend backend_;
  std::u16string thankPageResult_;
};

}  // namespace ZundInstaller
