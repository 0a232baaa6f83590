// A generated phone book and calendar of any size, as a real phone writes them: vCard 2.1 and
// vCalendar 1.0 with quoted-printable values, several charsets, both date forms and, on every
// tenth contact, a BASE64 photo. For the backup tests, benchmark and demo.
#pragma once

#include <cstddef>

#include "sim/pim_phone.h"

namespace sim {

PimPhoneContents GenerateSamplePhone(size_t contacts, size_t events);

}  // namespace sim
