// The main page's one state store: the start-up payload, replaced whole on
// every change, and the settings saves that produce the next payload.
import { applyTheme, commands, isLocaleLoaded, loadLocale, setLocale, t, toast } from '../shared.js';

export class PageStore {
  constructor(api = commands) {
    this.api = api;
    this.data = null;
    this.listeners = new Set();
    // Settings saves run one after another, each on the latest answered
    // state: two overlapping saves that both copied the old settings would
    // otherwise let the later answer undo the earlier change.
    this.saving = Promise.resolve();
    // Languages whose bundle failed to load: the page stays in English
    // rather than asking again on every new payload.
    this.failedLocales = new Set();
  }

  get config() {
    return this.data?.config;
  }

  /** A fresh payload from the native side, its language loaded first. */
  async load() {
    const payload = await this.api.bootstrap();
    await this.loadBundle(payload?.lang);
    this.set(payload);
  }

  async loadBundle(lang) {
    if (this.failedLocales.has(lang)) return false;
    try {
      await loadLocale(lang);
      return true;
    } catch (error) {
      console.error(error);
      this.failedLocales.add(lang);
      return false;
    }
  }

  /** Makes the payload current: language, theme, then every listener. */
  set(payload) {
    this.data = payload;
    const lang = payload?.lang;
    setLocale(lang);
    applyTheme(payload?.config?.general?.theme);
    this.notify();
    if (lang && !isLocaleLoaded(lang) && !this.failedLocales.has(lang)) {
      this.loadBundle(lang).then((loaded) => {
        if (!loaded || this.data !== payload) return;
        setLocale(lang);
        this.notify();
      });
    }
  }

  notify() {
    for (const listener of [...this.listeners]) {
      try {
        listener(this.data);
      } catch (error) {
        console.error(error);
      }
    }
  }

  /** Adds a listener; answers the function that removes it. */
  subscribe(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Changes the settings with `mutate` (on a deep copy, in place) and saves
   * the whole copy. Resolves with true when saved; on a refusal the error
   * toast shows and the stored settings are loaded again.
   */
  update(mutate, quiet = false) {
    const run = () => this.save(mutate, quiet);
    const result = this.saving.then(run, run);
    this.saving = result.catch(() => false);
    return result;
  }

  async save(mutate, quiet) {
    const copy = structuredClone(this.data.config);
    mutate(copy);
    try {
      const answer = await this.api.saveConfig(copy);
      this.set(answer);
      if (!quiet) toast(t('common.saved'));
      return true;
    } catch (error) {
      const reason = String(error ?? '');
      toast(reason ? `${t('error.config')} (${reason})` : t('error.config'), 'error');
      await this.load().catch(() => {});
      return false;
    }
  }
}

/** The main page's store. */
export const store = new PageStore();

/** The binding of a hot-key action, or null. */
export function hotkeyFor(data, action) {
  return (data?.hotkeys || []).find((entry) => entry.action === action)?.binding ?? null;
}

const PROBLEMS = new Set(['inUse', 'failed', 'invalid']);

/** The hot keys that are not working. */
export function hotkeyProblems(data) {
  return (data?.hotkeys || []).filter((entry) => PROBLEMS.has(entry?.status?.state));
}

/** True when Windows keeps Print Screen for its snipping tool and that costs a binding. */
export function printScreenConflict(data) {
  return (
    data?.snippingKey === true &&
    (data?.hotkeys || []).some(
      (entry) => entry?.status?.state === 'inUse' && String(entry.binding ?? '').includes('PrintScreen'),
    )
  );
}

/** Flips always-on-top quietly (the pin button and the palette). */
export function toggleAlwaysOnTop(pageStore = store) {
  return pageStore.update((config) => {
    config.general.alwaysOnTop = !config.general.alwaysOnTop;
  }, true);
}
