#include "Classes/posting/DBOper.h"

#include "Classes/shell/RazozAppDelegate.h"

void DBOper::initDB() { RazozAppDelegate::copyFriendDatabase(); }
