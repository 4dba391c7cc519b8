#include "DesktopNotificationSignals.h"
