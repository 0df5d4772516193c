#pragma once

namespace Vorel {
/**
 * Registers every record value type by name ("Vorel::Goods" ...). The program calls it once at
 * start-up: a static library leaves out the files of records that nothing else references, and
 * their own registration with them.
 */
void registerRecordTypes();
} // namespace Vorel
