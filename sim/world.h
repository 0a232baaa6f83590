// placeholder replaced by the sim helper
#pragma once
