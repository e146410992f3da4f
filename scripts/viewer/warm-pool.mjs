// One spare page kept ready, so that a window's page need not wait for a
// browser context and a page to be made: taking it starts the next one.

export class WarmPool {
  constructor(make, log = () => {}) {
    this.make = make;
    this.log = log;
    this.spare = null;
    this.closed = false;
  }

  fill() {
    if (this.closed || this.spare) return;
    const made = this.make();
    this.spare = made;
    made.catch((error) => {
      this.log(`viewer: could not prepare a page: ${error.message}`);
      if (this.spare === made) this.spare = null;
    });
  }

  /** The spare (or a new one if none is ready); the next is made right after. */
  async take() {
    this.fill();
    const taken = this.spare;
    this.spare = null;
    try {
      return await taken;
    } finally {
      this.fill();
    }
  }

  async close() {
    this.closed = true;
    const spare = this.spare;
    this.spare = null;
    const view = await spare?.catch(() => null);
    await view?.close();
  }
}
