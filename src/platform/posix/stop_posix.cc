#include <signal.h>

#include "platform/stop.h"

namespace mi {
namespace {

StopRequest process_stop;

void OnStopSignal(int signal_number) { process_stop.Request(kStoppedStatusSignalBase + signal_number); }

}  // namespace

StopRequest& ProcessStop() { return process_stop; }

void CatchStops() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // A system call under way goes on: the run looks at the request between its steps.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

void StopsHandled() {}

}  // namespace mi
