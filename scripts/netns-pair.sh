#!/usr/bin/env bash
# Two test hosts on one machine: network namespaces NAME-a (10.77.0.1) and NAME-b (10.77.0.2)
# joined by a veth pair, for tests of what crosses a network (broadcast discovery, a manager whose
# address is not 127.0.0.1). Nothing leaves the pair: it has no route to any real interface.
#
#   netns-pair.sh up NAME      create the pair (replacing an old one of that name)
#   netns-pair.sh carrierless NAME
#                              after up: host a's pair interface keeps 10.77.0.1 but loses its
#                              link (b's end goes down, as a pulled cable), and host a gets a
#                              second interface, up and running, with 10.77.0.3
#   netns-pair.sh down NAME    remove it
#   netns-pair.sh check        exit 0 when namespaces can be made here (root and iproute2)
set -euo pipefail

cmd=${1:-}
name=${2:-kv}
a="$name-a"
b="$name-b"
# Interface names are limited to 15 characters.
va="v${name:0:10}a"
vb="v${name:0:10}b"

down() {
  ip netns del "$a" 2>/dev/null || true
  ip netns del "$b" 2>/dev/null || true
}

case "$cmd" in
check)
  [[ $(id -u) -eq 0 ]] || { echo "needs root"; exit 1; }
  command -v ip >/dev/null || { echo "needs iproute2"; exit 1; }
  probe="kvprobe$$"
  ip netns add "$probe" 2>/dev/null || { echo "cannot create network namespaces"; exit 1; }
  ip netns del "$probe"
  ;;
up)
  down
  ip netns add "$a"
  ip netns add "$b"
  ip link add "$va" netns "$a" type veth peer name "$vb" netns "$b"
  ip -n "$a" addr add 10.77.0.1/24 broadcast 10.77.0.255 dev "$va"
  ip -n "$b" addr add 10.77.0.2/24 broadcast 10.77.0.255 dev "$vb"
  for ns in "$a" "$b"; do
    ip -n "$ns" link set lo up
  done
  ip -n "$a" link set "$va" up
  ip -n "$b" link set "$vb" up
  # The limited broadcast 255.255.255.255 leaves through the pair's only interface.
  ip -n "$a" route add default dev "$va"
  ip -n "$b" route add default dev "$vb"
  ;;
carrierless)
  ip -n "$b" link set "$vb" down
  # The kernel tells of a lost link a moment later (up to a second).
  for _ in $(seq 50); do
    ip -n "$a" link show "$va" | grep -q "state DOWN" && break
    sleep 0.1
  done
  # A second veth pair with both ends on host a: an interface that has its link.
  ip -n "$a" link add "w${name:0:10}a" type veth peer name "w${name:0:10}b"
  ip -n "$a" addr add 10.77.0.3/32 dev "w${name:0:10}a"
  ip -n "$a" link set "w${name:0:10}b" up
  ip -n "$a" link set "w${name:0:10}a" up
  ;;
down)
  down
  ;;
*)
  echo "usage: $0 up|carrierless|down NAME | check" >&2
  exit 2
  ;;
esac
