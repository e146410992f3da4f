// A command answer the test holds back and releases when it chooses.

/** A held answer: `promise` for the bridge, `release(value)` for the test. */
export function held() {
  let release;
  const promise = new Promise((resolve) => {
    release = resolve;
  });
  return { promise, release };
}
