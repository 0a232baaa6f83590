// The machine of the PIM member tests: the api tests' world with the phone given an IrMC
// synchronisation and an object-push service and a phone book held by the simulated phone,
// the setup and PIM interface libraries, and an initialised, armed configuration object.
#pragma once

#include <memory>
#include <string>

#include "sim/pim_phone.h"
#include "tests/api/api_test_world.h"

namespace api_test {

class PimApiTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Initialize (CONFIG_SUCCESS expected) and SetCallbacks on a new object for the device.
  std::unique_ptr<orvapiM::ZELConfig> ArmedConfig(sim::Address address = kPhone);
  // Writes the sandbox file and gives its Windows path ("C:\<relative>").
  std::u16string WriteFile(const std::string& relative, const std::string& contents) const;
  std::string HostOf(const std::u16string& windowsPath) const;
};

// A vCard 2.1 with the given lines between VERSION and END.
std::string Card(const std::string& lines);
// A vCalendar 1.0 with one entry (VEVENT or VTODO) holding the given lines.
std::string Calendar(const std::string& kind, const std::string& lines);

}  // namespace api_test
