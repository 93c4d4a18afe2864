#pragma once
// The application object's base: the host (desktop or Android) calls these slots when the app
// starts, leaves the foreground and comes back. The one instance registers itself.
#include <cassert>

namespace engine {

class Application {
 public:
  Application() {
    assert(!instance_ && "one application per process");
    instance_ = this;
  }
  virtual ~Application() { instance_ = nullptr; }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Before the view is created: the attributes of the drawing context.
  virtual void initContextAttributes() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  static Application* getInstance() { return instance_; }

 private:
  static inline Application* instance_ = nullptr;
};

}  // namespace engine
