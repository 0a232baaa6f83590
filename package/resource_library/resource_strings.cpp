// The resource library's string table: every text the system reads by number. Format strings
// take the arguments their users pass (noted where it matters).
#include "package/resource_library/resource_library.h"

namespace zel::package {

namespace {

// Lists the texts by number and hands them out as one shared map, which ResourceLibraryStrings
// builds on first use and FullResources copies into the module's resources. Entries are grouped by
// topic; the map sorts them, and a repeated number would leave just one entry without an error.
// Texts with %s, %d or %.1f are printf-style formats, so specifiers must keep the count, order and
// type of the arguments: 11066 takes the old name, then the new one. Fragments such as 11115 and
// 11237 need their leading or trailing spaces, because other text is joined to them.
std::map<UINT, std::u16string> BuildStrings() {
  return {
      // Product texts, tray wait dialog, Find-Me alert.
      {4000, u"Close"},
      {4001, u"My Bluetooth Places"},  // message-box caption and the places shortcut's name
      {9004, u"Dial-up Networking"},
      {9208, u"Starting ActiveSync over Bluetooth. Please wait..."},
      {13250, u"Done"},
      {15400,
       u"Auto connection to the Internet failed.\n\nYour phone might not support the auto configuration feature\n"
       u"or might not have a data plan that allows it to connect to the Internet,\nor your network provider might "
       u"not be present in the database.\nIf you do not want to use the Auto Connection option,\nyou can configure "
       u"the BluetoothConnection entry manually."},
      {15401, u"Do not use Auto Connect"},
      {15963, u"Please wait..."},
      {15967, u"Cancel"},
      {16263, u"Find Device"},
      {16264, u"Trying to connect to the %s.\r"},  // the device name
      {16265, u"%s is connected, alert has been sent."},
      {16266, u"Cannot connect to the %s\r"},

      // Names of the PIM applications.
      {5178, u"Lotus Notes"},
      {5179, u"Outlook Express"},
      {5180, u"Windows Address Book"},
      {5181, u"Microsoft Outlook"},

      // Error texts of the apps bridge: success, stack-server SDK results, system errors.
      {11009, u"The operation completed successfully."},
      {11010, u"The Bluetooth stack server is not running."},
      {11011, u"The Bluetooth radio is not ready."},
      {11012, u"The remote device could not be found."},
      {11013, u"The connection to the remote device failed."},
      {11014, u"The remote device refused the connection."},
      {11015, u"The remote device did not respond in time."},
      {11016, u"The remote device closed the connection."},
      {11017, u"Authentication with the remote device failed."},
      {11018, u"The remote device is not paired with this computer."},
      {11019, u"The service is not available on the remote device."},
      {11020, u"The service is already connected."},
      {11021, u"The service is not connected."},
      {11022, u"The operation was cancelled."},
      {11023, u"There is not enough memory to complete the operation."},
      {11024, u"A value passed to the Bluetooth software is not valid."},
      {11025, u"An unknown error occurred."},
      {11026, u"The remote device is busy. Try again later."},
      {11027, u"The remote device does not support this operation."},
      {11028, u"The operation failed because of a system error."},
      {11036, u"The Bluetooth radio is turned off."},
      {11037, u"The remote folder could not be found."},
      {11038, u"The remote file could not be found."},
      {11039, u"Access to the remote folder was denied."},
      {11040, u"The remote folder is no longer available."},
      {11042, u"There is not enough room on the remote device for the file."},
      {11043, u"The file is too large for the remote device."},
      {11044, u"The transfer was interrupted."},
      {11202, u"The Bluetooth software could not be started."},
      {11203, u"The request to the Bluetooth software timed out."},
      {11204, u"The Bluetooth software is busy with another request."},
      {11205, u"The Bluetooth software rejected the request."},
      {11206, u"The Bluetooth software is shutting down."},
      {11280, u"The remote file is read-only."},
      {11281, u"The remote folder is not empty."},
      {11286, u"The remote device is out of range."},
      {11287, u"Looking for services on the remote device failed."},
      {11288, u"A search for services is already in progress."},
      {11289, u"No services were found on the remote device."},
      {11290, u"The search for services was cancelled."},
      {11291, u"The audio connection could not be made."},
      {11292, u"The audio device is in use by another program."},
      {11293, u"The headset is not connected."},
      {11295, u"The disk is full."},
      {11325, u"The PIN code is not valid."},
      {11329, u"The service name is not valid."},
      {11344, u"The message access service is not available."},
      {11803, u"The remote device is not connected."},
      {12263, u"The operation timed out."},
      {12420, u"This feature needs an update of the Bluetooth driver for this version of Windows."},
      {12421, u"This feature is not available on Windows 2000."},
      {12600, u"This feature is not available on this version of Windows."},
      {14937, u"The folder cannot be opened."},
      {32826, u"The remote device does not support this request."},
      {32832, u"The item could not be sent."},
      {32833, u"The remote device rejected the item."},
      {32838, u"The Bluetooth stack server did not accept the connection."},
      {32839, u"The Bluetooth stack server stopped."},
      {32840, u"The connection to the Bluetooth stack server was lost."},
      {32841, u"The Bluetooth stack server is busy."},
      {32842, u"A handle passed to the Bluetooth software is not valid."},
      {32843, u"The Bluetooth software could not create an event."},
      {32844, u"The Bluetooth software could not start a thread."},
      {32845, u"The Bluetooth software ran out of resources."},
      {32846, u"The request is not valid in the current state."},
      {32847, u"The request was made with a wrong parameter."},
      {32848, u"The Bluetooth software version does not match."},
      {32849, u"The Bluetooth software is not installed correctly."},
      {32850, u"The Bluetooth device was removed."},
      {32851, u"The Bluetooth device is disabled."},
      {32852, u"The Bluetooth software could not read its settings."},
      {32853, u"The message could not be sent."},
      {32854, u"The item is too large for the remote device."},
      {32855, u"Synchronization is already running."},
      {32856, u"The synchronization session is not valid."},
      {32857, u"The synchronization was stopped."},
      {32858, u"The remote device does not offer synchronization."},
      {32859, u"The synchronization could not be started."},
      {32860, u"The phone refused the synchronization."},
      {32861, u"The personal information manager could not be opened."},
      {32862, u"Some items could not be synchronized."},
      {32864, u"The backup could not be started."},
      {32865, u"The backup folder could not be created."},
      {32866, u"The restore could not be started."},
      {32867, u"Some items could not be restored."},
      {32868, u"The phone does not support backup."},
      {32869, u"The phone ended the backup."},
      {32870, u"The synchronization was cancelled."},

      // Remote file browser: job windows, status lines, messages.
      {11033, u"The remote device is not available for file transfer."},
      {11034, u"A file transfer connection to the remote device could not be opened."},
      {11035, u"The remote device does not offer a file transfer service."},
      {11049, u"Please wait..."},
      {11050, u"Reading Remote Folder"},
      {11053, u"The remote device did not answer the connection request."},
      {11065, u"Creating folder %s"},            // the new name
      {11066, u"Renaming %s to %s"},             // the old display name, the new name
      {11113, u"COM%d"},                         // scan format of a serial service's port name
      {11115, u" File"},                         // after the upper-case extension
      {11119, u"Copying "},                      // followed by the local path
      {11120, u" (%d of %d)"},                   // the file number, the file count
      {11121, u"Copying file %d of %d"},
      {11122, u"Creating New Folder"},
      {11123, u"Renaming Folder"},
      {11124, u"Deleting folder..."},
      {11229, u"Deleting"},
      {11231, u"Deleting file..."},
      {11233, u"The destination already contains a folder named "},  // followed by the name
      {11237, u"From "},                         // followed by the folder in single quotes
      {11238, u" to "},                          // followed by the destination
      {11254, u"Only an empty folder can be renamed."},
      {11255, u"Error Renaming Folder"},
      {11272, u"File Folder"},
      {11296, u"Only folders can be renamed."},
      {11297, u"A folder name cannot contain any of the following characters:\n"},
      {11298, u"A folder with the name you specified already exists. Specify a different name."},
      {11514, u" KB"},
      {11515, u" bytes"},
      {11900, u"Copy and Replace\nReplace the file in the destination folder with the file you are copying:\n\n %s"},
      {11901, u"Move and Replace\nReplace the file in the destination folder with the file you are moving:\n\n %s"},
      {11902, u"Don't copy\nNo files will be changed. Leave this file in the destination folder:\n\n %s"},
      {11903, u"Don't move\nNo files will be changed. Leave this file in the destination folder:\n\n %s"},
      {11904, u"\n Size: %s"},
      {11905, u"\n Data modified: %s"},
      {11906, u"Copy, but keep both files\nThe file you are copying will be renamed"},
      {11907, u"Move, but keep both files\nThe file you are moving will be renamed"},
      {11908, u"Copy File"},
      {11909, u"Move File"},
      {11910, u"Click the file you want to keep"},
      {11911, u"There is already a file with the same name in this location."},
      {11912, u"&Do this for next conflicts"},
      {13092, u"Moving ..."},
      {14915, u"Copying files from remote devices has been turned off by your administrator."},
      {32809, u"%s transferred"},                // a byte count text
      {32818, u"%s of %s transferred"},
      {35012, u"About %d seconds remaining (%d bytes/sec)"},    // seconds, bytes per second
      {35013, u"About %d seconds remaining (%.1f KB/sec)"},     // seconds, kilobytes per second
      {35014, u"About %d minutes remaining (%d bytes/sec)"},
      {35015, u"About %d minutes remaining (%.1f KB/sec)"},

      // Dial-up dialogs.
      {20305, u"Cancelling the connection..."},
      {20311, u"The connection could not be established."},
  };
}

}  // namespace

// Gives read access to the shared map, so a caller that wants different texts must change a copy
// of its own. Lookups have to use find or at, since operator[] does not compile on a const map,
// and the caller must handle a number that is absent. The numbers have gaps, with 11033 following
// 11028, so visit the texts by iterating, which runs in ascending order from 4000 to 35015, and
// not by counting up. Format texts come back unfilled: 11120 turns into " (2 of 5)" only once its
// user formats it with 2 and 5.
const std::map<UINT, std::u16string>& ResourceLibraryStrings() {
  // The language runs this initialiser once even when several threads make the first call
  // together; the others wait until the map is complete. If building it throws, for example for
  // lack of memory, the variable stays uninitialised and the next call tries again. The map lives
  // on the heap and is not deleted, so code that runs while static objects are destroyed at exit
  // can still read the texts; a plain static map could be gone by then. The map returned by
  // BuildStrings is a temporary, so its contents are moved, not copied a second time.
  static const auto* strings = new std::map<UINT, std::u16string>(BuildStrings());
  // The pointer cannot be null here, because a failed allocation throws before it is set. No lock
  // is taken: the map is not changed after it is built, and reading a const map from several
  // threads at once is allowed. References and iterators into it therefore stay valid until the
  // process ends, so callers may keep a reference to a text instead of copying it.
  return *strings;
}

}  // namespace zel::package
