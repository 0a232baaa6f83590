// The apps bridge as the remote file browser reaches it: the folder tree's and the command
// queue's views of the bridge, installed by ZELAPPS_Init.
#pragma once

namespace orvapiM {

// Makes the file browser's two bridge slots and its command-manager factory point at this
// bridge. Idempotent.
void InstallFileBrowserLinks();

}  // namespace orvapiM
