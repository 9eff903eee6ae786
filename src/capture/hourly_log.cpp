#include "capture/hourly_log.h"

#include "capture/log_tree.h"

namespace skein {

bool HourlyLog::Open(std::string_view logName) {
  return closedForGood_ || file_.Open(directory_, LogFileName(logName));
}

void HourlyLog::CloseForGood() {
  file_.Close();
  closedForGood_ = true;
}

}  // namespace skein
