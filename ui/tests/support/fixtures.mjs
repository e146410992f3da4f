// Start-up payloads and other native records for the page tests.

/** A start-up payload with the defaults of a fresh install. */
export function bootstrapFixture({ lang = 'en', theme = 'system' } = {}) {
  return {
    version: '0.1.0',
    config: {
      version: 1,
      general: {
        language: lang,
        theme,
        launchAtStartup: false,
        showInTaskbar: true,
        alwaysOnTop: false,
        closeToTray: true,
        trayClick: 'open',
      },
      capture: { previewSeconds: 6, delaySeconds: 3, fixedSizes: ['800x600'], ocrLanguage: '', ocrKeepLines: true },
      hotkeys: { region: 'PrintScreen' },
      output: { autoSave: false, saveDir: null, clipboard: 'image', filePattern: 'Screenshot_{yyyy}{MM}{dd}' },
      history: { enabled: true, keep: 500 },
      privacy: { autoRedactInEditor: false, storeWindowTitles: true, storeText: true, excludedApps: [] },
      workflows: [],
      state: { lastRegion: null, firstRunDone: true, onboarding: {} },
    },
    lang,
    monitors: [
      {
        index: 0,
        device: '\\\\.\\DISPLAY1',
        rect: { x: 0, y: 0, w: 1920, h: 1080 },
        work: { x: 0, y: 0, w: 1920, h: 1040 },
        dpi: 96,
        primary: true,
      },
    ],
    hotkeys: [{ action: 'region', binding: 'PrintScreen', status: { state: 'registered' } }],
    snippingKey: false,
    autostart: false,
    lastCapture: null,
    defaultSaveDir: 'C:\\Users\\me\\Pictures\\Screenshots',
    saveDir: 'C:\\Users\\me\\Pictures\\Screenshots',
    os: '10.0.22631',
    pins: 0,
    ocrEngine: 'tesseract',
  };
}
