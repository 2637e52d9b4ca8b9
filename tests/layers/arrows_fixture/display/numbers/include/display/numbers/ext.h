// A header of the numbers, for the core's source to include.
#pragma once
