/*
 * Runs a single process-wide statistics facade whose backend callbacks and last thank-you result
 * share one mutex. Each report copies its callback under the lock and calls it after releasing the
 * lock. Because std::mutex is not recursive, a callback that reached back into the facade would
 * otherwise deadlock.
 */
#include "Installer/src/installer/statistics/StatImpl.h"

#include <utility>

namespace ZundInstaller {

StatImpl& StatImpl::Instance() {
  // A function-local static is built once, and its first use is thread-safe.
  static StatImpl instance;
  return instance;
}

void StatImpl::Initialize(Backend backend) {
  std::lock_guard<std::mutex> lock(mutex_);
  backend_ = std::move(backend);
  initialized_ = true;
}

bool StatImpl::IsInitialized() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialized_;
}

void StatImpl::OnAppOpen(const std::string& exeName, bool success, const std::string& error) {
  std::function<void(const AppOpenEvent&)> appOpen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_ || !backend_.appOpen) return;
    appOpen = backend_.appOpen;
  }
  // A successful start always passes an empty error, whatever text the caller gave.
  appOpen(AppOpenEvent{exeName, success, success ? std::string() : error});
}

void StatImpl::OnThankPage(const std::u16string& address) {
  std::function<std::u16string(const std::u16string&)> thankPage;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_ || !backend_.thankPage) return;
    thankPage = backend_.thankPage;
  }
  std::u16string result = thankPage(address);
  // The lock is taken again only to store the result. When calls overlap, the one that finishes
  // last sets the kept text.
  std::lock_guard<std::mutex> lock(mutex_);
  thankPageResult_ = std::move(result);
}

std::u16string StatImpl::GetThankPageResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return thankPageResult_;
}

}  // namespace ZundInstaller
