// The privacy policy and the terms of use in the page languages, by name
// ("privacy-policy.en"); the page build writes them in from docs/legal. A
// module of its own, so that only the about view loads it.
export default /* @legal */ {};
