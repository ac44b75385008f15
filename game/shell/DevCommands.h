// Developer commands that review scripts run ({"command": name, "arg": text}),
// for what no screen opens yet or what a reviewer wants without playing there:
//   popup <template name>   opens that popup through its show operation
//   toast <text>            a toast
//   interstitial            the interstitial gate as a screen change calls it
//   rewarded                a rewarded video request
#pragma once

void RegisterDevCommands();
