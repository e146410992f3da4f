// One fake host per suite: started before the first test, closed after the
// last, so split test files share the set-up instead of repeating hooks.
import { after, before } from 'node:test';

/**
 * Registers the suite's hooks around `start()` and gives a handle that takes
 * on the host's members once it runs; `answers` are set on its bridge first.
 */
export function useHost(start, answers = {}) {
  const handle = {};
  before(async () => {
    Object.assign(handle, await start());
    for (const [command, value] of Object.entries(answers)) handle.bridge.answer(command, value);
  });
  after(async () => {
    await handle.close?.();
  });
  return handle;
}
